// The events that every editing action raises through the control panel:
// one holder for the whole program (RPAEvents), so that the values are in
// force with any number of panels, or none.
#pragma once

#include "richtext/actions/framework/RPATypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gui {
class TGraphic;
}

namespace richtext {

class TrvAction;
class TRPStyle;
class TCustomRPInfo;
class TCustomRichPaneEdit;
class TCustomRichPane;

using TRPStyleNeededEvent = std::function<void(TrvAction& Sender, TRPStyle& RPStyle,
                                               TCustomRPInfo& StyleInfo, int32_t& StyleNo)>;
using TRPAddStyleEvent = std::function<void(TrvAction& Sender, TCustomRPInfo& StyleInfo)>;
using TRPAEditEvent = std::function<void(TrvAction& Sender, TCustomRichPaneEdit& Edit)>;
using TRPCustomFileOperationEvent =
    std::function<void(TrvAction& Sender, TCustomRichPaneEdit& Edit, const std::string& FileName,
                       TRPAFileOperation Operation, TrvFileSaveFilter& SaveFormat,
                       int32_t& CustomFilterIndex, bool& Success)>;
using TRPADownloadEvent = std::function<void(TrvAction& Sender, const std::string& Source)>;

class TRPAEvents {
public:
    TRPStyleNeededEvent OnStyleNeeded;
    TRPAddStyleEvent OnAddStyle;
    TRPAEditEvent OnMarginsChanged;
    TRPCustomFileOperationEvent OnCustomFileOperation;
    TRPADownloadEvent OnDownload;
    TRPAEditEvent OnBackgroundChange;

    void DoAddStyle(TrvAction& Sender, TCustomRPInfo& StyleInfo) const;
    // The style the handler names for StyleInfo (a text, paragraph or
    // list style), or -1: the action then finds or appends the style itself. An
    // answer that is no style of RPStyle of that kind counts as none.
    int32_t DoStyleNeeded(TrvAction& Sender, TRPStyle& RPStyle, TCustomRPInfo& StyleInfo) const;
    void DoMarginsChanged(TrvAction& Sender, TCustomRichPaneEdit& Edit) const;
    void DoBackgroundChange(TrvAction& Sender, TCustomRichPaneEdit& Edit) const;
    // False without a handler; a handler that raises has failed. Only an
    // open takes the handler's format and filter index back.
    bool DoCustomFileOperation(TrvAction& Sender, TCustomRichPaneEdit& Edit,
                               const std::string& FileName, TRPAFileOperation Operation,
                               TrvFileSaveFilter& SaveFormat, int32_t& CustomFilterIndex) const;
    // The picture loader (a view's OnImportPicture) for a document being
    // loaded into Sender that names a picture by Location: only a regular
    // local file of at most 32 MB is read. One that cannot be had sets
    // Sender's ImportedPictureInvalid and gives the style sheet's
    // invalid-picture graphic, framed in a white bitmap of Width x Height
    // (each capped at 2048) when both are given.
    void ImportPicture(TCustomRichPane& Sender, const std::string& Location, int32_t Width,
                       int32_t Height, std::unique_ptr<gui::TGraphic>& Graphic) const;
};

// The program's one event holder.
TRPAEvents& RPAEvents();

// Runs Load with RPAEvents().ImportPicture as Edit's picture loader when
// Edit has none of its own, and takes it away again afterwards, also when
// Load throws. Answers what Load answers.
bool RPAWithPictureLoader(TCustomRichPane& Edit, const std::function<bool()>& Load);

} // namespace richtext
