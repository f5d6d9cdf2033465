// TRichPaneXML writes the document of a rich-text control with its style
// sheet as XML and loads such XML back into a control: the body of every
// chat message ("book" in windows-1250, styles and pictures inline, see
// RPXMLUseChatForm). A body from another user is untrusted input: parse
// and format errors are clear exceptions (ERichPaneXMLError or the
// platform's conversion error), after which the control is still formatted;
// nothing in a body reads a local file, makes a control the application
// did not make, or brings raw RTF or HTML into exports.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "richtext/xml/RPXMLBody.h"
#include "richtext/xml/RPXMLPane.h"
#include "richtext/xml/RPXMLStyles.h"

#include <functional>
#include <memory>

namespace richtext {

class TRichPaneXML;
class TRPPrint;

using TRichPaneXMLLoadControlEvent = std::function<void(TRichPaneXML& Sender, const std::string& S,
                                                        std::unique_ptr<rtl::TComponent>& Control)>;
using TRichPaneXMLSaveControlEvent =
    std::function<void(TRichPaneXML& Sender, rtl::TComponent& Control, std::string& S)>;
using TRichPaneXMLUnknownItemEvent =
    std::function<void(TRichPaneXML& Sender, TCustomRPData& RPData, int32_t ItemNo,
                       TCustomRPItemInfo& Item, TXMLTag& Node)>;
using TRichPaneXMLUnknownTagEvent = std::function<void(TRichPaneXML& Sender, const TXMLTag& Node,
                                                       TCustomRPData& RPData, int32_t ItemNo)>;

class TRichPaneXML : public rtl::TComponent {
public:
    TRichPaneXML();
    ~TRichPaneXML() override;
    RTL_DECLARE_CLASS;

    std::string BaseFilePath;
    gui::TColor DefaultBreakColor = gui::clNone;
    uint8_t DefaultBreakWidth = 1;
    int32_t DefaultParaNo = 0;
    int32_t DefaultStyleNo = 0;
    TRPVAlign DefaultVAlign = rpvaBaseline;
    std::string Encoding = "windows-1250";
    TStyleLoadingMode InsStyleLoadingMode = slmMerge;
    bool LoadTagMode = true;
    IRPXMLPane* RichPane = nullptr;
    std::string RootElement = "rpxml";
    TRichPaneXMLLoadControlEvent OnLoadControl;
    TRichPaneXMLSaveControlEvent OnSaveControl;
    TRichPaneXMLUnknownItemEvent OnUnknownItem;
    TRichPaneXMLUnknownTagEvent OnUnknownTag;
    bool SaveImgToFiles = false;
    bool SaveLineBreaks = false;
    bool SaveStyleNames = true;
    bool SaveStyles = true;
    TStyleLoadingMode StyleLoadingMode = slmReplace;
    bool UseStyleNames = false;
    bool WantTabs = false;
    // The control's layout and background on "document" (a pane that is a
    // view control), and the print component's page settings as "print".
    bool SaveBackground = true;
    bool LoadBackground = true;
    bool SavePrint = false;
    bool LoadPrint = false;
    TRPPrint* RPPrint = nullptr;
    // What is loaded comes from another user: no picture file is read, text
    // styles lose their raw RTF and HTML code flags, and all pictures of a
    // load together claim at most the pixels of one picture of the largest
    // size (those past it are left out).
    bool Untrusted = false;

    // Application data that travels with the document: fill it before
    // saving, read it after loading.
    TXMLTag& Meta() { return *meta_; }

    void SaveToStream(rtl::TStream& Stream);
    // Clears the control and loads the document. ERichPaneXMLError "No
    // root element" (the control untouched) when no top-level element is
    // named RootElement, or for text that cannot be parsed.
    void LoadFromStream(rtl::TStream& Stream);
    // Inserts the document's items at the pane's insertion point, or at
    // ItemNo (which advances past them), merging styles by
    // InsStyleLoadingMode; the control keeps its tag mode and meta data.
    void InsertFromStream(rtl::TStream& Stream);
    void InsertFromStreamAt(rtl::TStream& Stream, int32_t& ItemNo);

    // The pane is going away (opRemove): RichPane becomes nil.
    void Notification(IRPXMLPane& Pane, TOperation Operation);
    using rtl::TComponent::Notification;
    // The image lists that pictures read by this component live in (the
    // pane's bullets, hotspots and list styles show them). A whole load
    // keeps only those still shown.
    size_t ImageListCount() const { return imageLists_.size(); }

private:
    // Parses the stream and answers its root element.
    TXMLTag& ParseRoot(TXMLTree& Tree, rtl::TStream& Stream) const;
    void ReadInto(const TXMLTag& Root, TStyleLoadingMode Mode, bool ApplyTagMode, int32_t& ItemNo);
    // Runs a read and formats the control however it ended.
    template <class F> void ReadAndFormat(F Read);
    void DropUnusedImageLists();

    std::unique_ptr<TXMLTag> meta_;
    TRPXMLImageLists imageLists_;
};

// The chat's form of the body: root "book" in windows-1250 with styles,
// style names and pictures inline; for received bodies (ReceivedBodies)
// styles replace the viewer's, tags follow the body, items refer to styles
// by number, and the body is untrusted.
void RPXMLUseChatForm(TRichPaneXML& Component, bool ReceivedBodies);

} // namespace richtext
