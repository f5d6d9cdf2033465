// The shared enumerations of the editing actions: the file formats of the
// open and save dialogs, the file operations an application may take over,
// where searching starts, and the data a walk over selected items collects.
#pragma once

#include "platform/rtl/BitSet.h"

namespace richtext {

enum TrvFileSaveFilter {
    ffeRPF,
    ffeRTF,
    ffeTextANSI,
    ffeTextUnicode,
    ffeCustom,
    ffeHTMLCSS,
    ffeHTML,
    ffeOfficeConverters
};
using TrvFileSaveFilterSet = rtl::TSet<TrvFileSaveFilter, 8>;
using TrvFileExportFilterSet = TrvFileSaveFilterSet;

enum TrvFileOpenFilter {
    ffiRPF,
    ffiRTF,
    ffiTextANSI,
    ffiTextUnicode,
    ffiTextAuto,
    ffiCustom,
    ffiOfficeConverters
};
using TrvFileOpenFilterSet = rtl::TSet<TrvFileOpenFilter, 8>;
using TrvFileImportFilterSet = TrvFileOpenFilterSet;

enum TRPAFileOperation { rpafoOpen, rpafoSave, rpafoExport, rpafoInsert };

enum TRPASearchScope { rpssFromCursor, rpssAskUser, rpssGlobal };

// What a walk over the selected items (TrvAction::WalkItems) collects;
// each action derives its own.
struct TRPAWalkData {
    virtual ~TRPAWalkData() = default;
};

} // namespace richtext
