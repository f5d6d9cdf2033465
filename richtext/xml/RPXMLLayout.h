// The settings of the control that showed a document and of its print
// component in rich-text XML: background, margins, text widths, scroll
// bars and the control's option sets as attributes of "document", and the
// page margins of a print component as the attributes of "print". Reading
// takes only values it understands; margins, widths and the scroll step
// are clamped to sane ranges, and a background picture file is written
// under a name no other file has.
#pragma once

#include "richtext/xml/RPXMLPictures.h"
#include "richtext/xml/RPXMLTree.h"

namespace richtext {

class TCustomRichPane;
class TRPPrint;
class IRPXMLEditorOptions;

// Editor: the control's editor options when it is an editor, else nil
// (then the view's tab navigation and selection are written and read in
// their place).
void RPXMLWriteLayout(TXMLTag& DocumentElement, TCustomRichPane& Control,
                      const IRPXMLEditorOptions* Editor, bool SaveImgToFiles,
                      const std::string& BaseFilePath);
void RPXMLReadLayout(const TXMLTag& DocumentElement, TCustomRichPane& Control,
                     IRPXMLEditorOptions* Editor, const TRPXMLFiles& Files);

void RPXMLWritePrint(TXMLTag& PrintElement, const TRPPrint& Print);
void RPXMLReadPrint(const TXMLTag& PrintElement, TRPPrint& Print);

} // namespace richtext
