// The main window's editing pane: the four tool bars in the cool bar, the
// seven editing menus, the ruler, the editor's context menu, the control
// panel every editing action shares (its DefaultControl is the message
// editor, so the actions act on it whatever has the focus), the font
// boxes kept in step with the caret, the links typed into and clicked in
// the editor, the colour buttons and the table-size drop-down, and the
// window's language.
#include "app/ActionsResource.h"
#include "app/ChatLinks.h"
#include "app/ChatModules.h"
#include "app/ChatStyleSheets.h"
#include "app/FormChat.h"
#include "platform/gui/Beep.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Input.h"
#include "platform/gui/ScreenFonts.h"
#include "platform/rtl/FlagGuard.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/interchange/RPChatRTF.h"
#include "ruler/RPALocalizeRuler.h"
#include "ruler/RPRuler.h"
#include "ruler/RulerControl.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

namespace chatapp {

namespace {

// The greys the colour dialog offers as its custom colours, white to black.
constexpr gui::TColor DialogGreys[] = {0xFFFFFF, 0xF0F0F0, 0xE4E4E4, 0xD6D6D6, 0xC8C8C8, 0xBBBBBB,
                                       0xAEAEAE, 0xA0A0A0, 0x939393, 0x868686, 0x787878, 0x6B6B6B,
                                       0x5D5D5D, 0x505050, 0x282828, 0x000000};

// A menu's entries: an action each, nullptr for a separator.
void AddActionItems(gui::TMenuItem& Menu, std::initializer_list<gui::TAction*> Actions) {
    // A null pointer is tested before the dereference, and the list order is the order on the
    // menu. The ten entries of the first File list, for example, give eight commands and two
    // separators. Actions must exist before the menus are built, since a missing one would turn
    // into a separator without any error.
    for (gui::TAction* action : Actions)
        if (action)
            Menu.AddAction(*action);
        else
            Menu.Add("-");
}

// A tool bar's buttons: an action each, nullptr for a separator.
void AddButtons(gui::TToolBar& Bar, std::initializer_list<gui::TAction*> Actions,
                gui::TToolButtonStyle Style = gui::tbsButton) {
    // Style goes to each button of the call, so a bar that mixes styles needs several calls, as
    // the Formatting bar does for its check buttons and its plain ones.
    for (gui::TAction* action : Actions)
        if (action)
            Bar.AddButton(action, Style);
        else
            Bar.AddSeparator();
}

// The caller owns the bar until it moves it into the cool bar. Images holds the address of the
// image list in rpActionsResource, so that resource has to exist before the first bar is made and
// stay alive as long as the bars do.
std::unique_ptr<gui::TToolBar> NewToolBar(const char* Caption) {
    auto bar = std::make_unique<gui::TToolBar>();
    bar->Caption = Caption;
    bar->Images = &rpActionsResource->ImageList1;
    bar->Flat = true;
    bar->ShowHint = true;
    return bar;
}

// The colour actions that open the picker.
std::array<richtext::TrvActionCustomColor*, 4> ColorActions(const TrvActionsResource& a) {
    // CreateEditingPane, BindEditor and UnbindEditor all walk this array, so an action added here
    // gets its dialog, its picker hooks and their removal together. The array size in the return
    // type has to grow with it. The fill colour action is not in the list: it gets the dialog by
    // itself and no picker hooks.
    return {a.rpActionColor1, a.rpActionParaColor1, a.rpActionFontColor1, a.rpActionFontBackColor1};
}

// Applies one font property to the editor's selection, as the font boxes
// do: the advanced font command without its dialog.
void ApplyFontProperty(richtext::TrvActionFontEx& FontEx, richtext::TRPFontExProperty Property,
                       const std::function<void(gui::TFont&)>& Set) {
    // With the interface off, Execute applies the stored values at once. ValidProperties names a
    // single property, so a new size leaves the differing font names of a mixed selection alone.
    // The interface is turned on again at the end because the Font menu runs this same action and
    // needs its dialog.
    FontEx.UserInterface = false;
    FontEx.Values.ValidProperties = {Property};
    Set(FontEx.Font);
    FontEx.Execute();
    FontEx.UserInterface = true;
}

} // namespace

// The editor and the viewer get separate sheets, so changing the look of one leaves the other as
// it is. RPStyle1 is also where the font boxes look up the style at the caret.
TformChatStyles::TformChatStyles() {
    SetUpEditorSheet(RPStyle1);
    SetUpViewerSheet(RPStyle2);
}

// Has to run before BindEditor and LocalizeUI, which dereference the tool buttons, font boxes and
// ruler made here. Within it the settings come before the print titles, which read the default
// file name, and the tool bars come last.
void TformChat::CreateEditingPane() {
    using namespace richtext;
    // The assignment replaces the whole set, so an option missing from this list is off whatever
    // the control's own default was.
    RichPaneEdit1->Options = {rpoAllowSelection,      rpoScrollToEnd,      rpoShowCheckpoints,
                              rpoShowPageBreaks,      rpoTagsArePChars,    rpoAutoCopyText,
                              rpoAutoCopyUnicodeText, rpoAutoCopyRPF,      rpoAutoCopyImage,
                              rpoAutoCopyRTF,         rpoFormatInvalidate, rpoDblClickSelectsWord,
                              rpoRClickDeselects};
    // Every format may be dropped in, web addresses (made links) too.
    RichPaneEdit1->AcceptDragDropFormats = 0xFF;
    RichPaneEdit1->RTFOptions = RPChatRTFOptions();
    RPUseChatRTFReading(RichPaneEdit1->GetRTFReadProperties());
    RichPaneEdit1->RPFOptions = {rpfoSavePicturesBody, rpfoSaveControlsBody, rpfoSaveBack,
                                 rpfoLoadBack,         rpfoSaveTextStyles,   rpfoSaveParaStyles,
                                 rpfoSaveLayout,       rpfoLoadLayout};
    // The viewer's documents carry their styles and properties, and skip
    // pictures and controls it cannot show.
    rpeMessage->RPFOptions = {
        rpfoSavePicturesBody,   rpfoSaveControlsBody,  rpfoIgnoreUnknownPicFmt,
        rpfoIgnoreUnknownCtrls, rpfoSaveBinary,        rpfoSaveTextStyles,
        rpfoSaveParaStyles,     rpfoSaveDocProperties, rpfoLoadDocProperties};
    // The viewer of received messages stands apart by its colour.
    rpeMessage->Color = 0xC4E1FF;
    RPPrint1.PreviewCorrection = true;
    RPPrint1.ClipMargins = true;
    RPPrint1.LeftMarginMM = RPPrint1.RightMarginMM = 20;
    RPPrint1.TopMarginMM = RPPrint1.BottomMarginMM = 20;
    // This one dialog serves five actions: the four from ColorActions and the fill colour. Its
    // starting colour is one of the greys offered as custom colours.
    ColorDialog1.Color = 0x5D5D5D;
    ColorDialog1.CustomColors.assign(std::begin(DialogGreys), std::end(DialogGreys));

    // A reference, not a copy: the assignments through it change the control panel itself.
    // DefaultFileName must be set before the print titles further down are derived from it.
    richtext::TRPASettings& settings = RPAControlPanel1.Settings();
    settings.DialogFontName = "Tahoma";
    RPAControlPanel1.SetDefaultControl(RichPaneEdit1);
    RPAControlPanel1.SetTableGridStyle(gui::psSolid);
    settings.RPFFilter = "RichPane Files (*.rpf)|*.rpf";
    settings.DefaultExt = "rpf";
    settings.RPFormatTitle = "RichPane Format";
    settings.DefaultFileName = "Untitled.rpf";
    RPAControlPanel1.SetRPPrint(&RPPrint1);
    RPAControlPanel1.SetLanguage("English (US)");
    richtext::TRPAEvents& events = RPAControlPanel1.Events();
    // The handler captures the window, so it may be called only while the window lives;
    // UnbindEditor clears it and the download handler for that reason.
    events.OnMarginsChanged = [this](richtext::TrvAction&, richtext::TCustomRichPaneEdit&) {
        RPAControlPanel1MarginsChanged();
    };
    events.OnDownload = [this](richtext::TrvAction&, const std::string& source) {
        RPAControlPanel1Download(source);
    };
    TrvActionsResource& actions = *rpActionsResource;
    for (richtext::TrvActionCustomColor* action : ColorActions(actions))
        action->ColorDialog = &ColorDialog1;
    // Set apart from the loop because ColorActions holds only the actions that open a picker, and
    // BindEditor and UnbindEditor rely on that.
    actions.rpActionFillColor1->ColorDialog = &ColorDialog1;
    // The message has no file yet: printouts go by the name New gives one,
    // as the file commands' changes do afterwards.
    actions.rpActionPrint1->Title = actions.rpActionQuickPrint1->Title =
        richtext::RPAShownFileName(settings.DefaultFileName);

    RPAPopupMenu1.SetActionList(&actions.ActionList1);
    RPAPopupMenu1.PopupComponent = RichPaneEdit1;
    // The point arrives in the editor's client coordinates while the menu opens at screen
    // coordinates, hence the conversion. Setting handled tells the editor that the request has
    // been answered, so no other menu follows.
    RichPaneEdit1->OnContextPopup = [this](gui::TCustomControl& editor, gui::TPoint at,
                                           bool& handled) {
        const gui::TPoint screen = editor.ClientToScreen(at);
        RPAPopupMenu1.Popup(screen.X, screen.Y);
        handled = true;
    };

    // The next line hands the control to panelObsah, which owns it from then on. RulerControl1 and
    // RPRuler1 are plain pointers into it and must not be deleted. The static_cast below is valid
    // only because the control is built around a TRPRuler here; another ruler class would need
    // another cast.
    RulerControl1 = new ruler::TRulerControl(std::make_unique<ruler::TRPRuler>());
    panelObsah->InsertControl(std::unique_ptr<gui::TControl>(RulerControl1));
    RPRuler1 = &static_cast<ruler::TRPRuler&>(RulerControl1->Ruler());
    RPRuler1->SetFlat(true);
    RPRuler1->SetMarginColor(gui::clBtnShadow);
    // Starting values, with the default tab at half a margin: 1.27 against 2.54. Later margin
    // changes reach the ruler through RPAControlPanel1MarginsChanged.
    RPRuler1->SetLeftMargin(2.54);
    RPRuler1->SetRightMargin(2.54);
    RPRuler1->SetDefaultTabWidth(1.27);
    RPRuler1->SetOptions({ruler::roUseDefaultPrinterWidth, ruler::roScaleRelativeToMargin});
    RPRuler1->TabSettings.SetDeleteCursor(gui::crDrag);
    RPRuler1->TableEditor().SetActive(false);
    RPRuler1->TableEditor().BackGroundColor = gui::clBtnShadow;
    RPRuler1->TableEditor().ForeGroundColor = gui::clBtnHighlight;
    // The editor is attached once the ruler is fully set up, so the ruler first meets it with its
    // final options. UnbindEditor detaches it again by passing nullptr.
    RPRuler1->SetRichPaneEdit(RichPaneEdit1);

    CreateToolBars();
}

// Each bar is filled while a local unique_ptr owns it and is then moved into a band; the ToolBar
// members keep only the address. Button and box pointers taken before the move stay good, because
// moving a unique_ptr does not move the object. The bands are added in the order main, cell
// borders, table, formatting, which the numbers of the ToolBar members do not follow.
void TformChat::CreateToolBars() {
    TrvActionsResource& a = *rpActionsResource;
    CoolBar1 = new gui::TCoolBar();
    InsertControl(std::unique_ptr<gui::TControl>(CoolBar1));
    CoolBar1->AutoSize = true;
    // The cool bar sizes itself, so its height can change without the window being resized, and
    // the controls around it then have to be placed again. The handler is set before any band is
    // added, so ArrangeControls may be called while the bar is still being filled.
    CoolBar1->OnResize = [this](gui::TCoolBar&) { ArrangeControls(); };

    auto main = NewToolBar("Main");
    // The list ends in a separator because the table button that follows needs a style and a
    // pointer of its own, which AddButtons does not offer.
    AddButtons(*main,
               {a.rpActionNew1, a.rpActionOpen1, a.rpActionSave1, nullptr, a.rpActionPrintPreview1,
                a.rpActionQuickPrint1, nullptr, a.rpActionFind1, a.rpActionReplace1, nullptr,
                a.rpActionCut1, a.rpActionCopy1, a.rpActionPaste1, nullptr, a.rpActionUndo1,
                a.rpActionRedo1, nullptr, a.rpActionInsertPicture1, nullptr});
    // The drop-down menu is only a trigger. BindEditor ties its OnPopup to pmFakeDropDownPopup,
    // which shows the table-size dialog for this button. Without a menu assigned, the arrow would
    // have nothing to raise that event.
    ToolButton12 = &main->AddButton(a.rpActionInsertTable1, gui::tbsDropDown);
    ToolButton12->DropdownMenu = &pmFakeDropDown;
    AddButtons(*main,
               {nullptr, a.rpActionInsertHyperlink1, nullptr, a.rpActionShowSpecialCharacters1});
    ToolBar1 = &CoolBar1->AddBand(std::move(main));

    auto borders = NewToolBar("Cell Borders");
    AddButtons(*borders, {a.rpActionTableCellLeftBorder1, a.rpActionTableCellRightBorder1,
                          a.rpActionTableCellTopBorder1, a.rpActionTableCellBottomBorder1,
                          a.rpActionTableCellAllBorders1, a.rpActionTableCellNoBorders1});
    ToolBar4 = &CoolBar1->AddBand(std::move(borders));

    auto table = NewToolBar("Table");
    AddButtons(*table,
               {a.rpActionTableInsertColLeft1, a.rpActionTableInsertColRight1,
                a.rpActionTableInsertRowsAbove1, a.rpActionTableInsertRowsBelow1, nullptr,
                a.rpActionTableDeleteRows1, a.rpActionTableDeleteCols1, a.rpActionTableDeleteTable1,
                nullptr, a.rpActionTableMergeCells1, a.rpActionTableSplitCells1});
    ToolBar3 = &CoolBar1->AddBand(std::move(table));

    auto formatting = NewToolBar("Formatting");
    formatting->ButtonWidth = 24;
    // The pointer kept in cmbFont is read from the unique_ptr before the move, as the local is
    // empty afterwards. The bar owns the box; cmbFont merely refers to it. The size box goes the
    // same way.
    auto font = std::make_unique<richtext::TRPFontComboBox>();
    font->SetBounds(0, 0, 145, 22);
    font->SetDropDownCount(20);
    cmbFont = font.get();
    formatting->AddControl(std::move(font));
    auto size = std::make_unique<richtext::TRPFontSizeComboBox>();
    size->SetBounds(0, 0, 62, 22);
    size->SetDropDownCount(20);
    cmbFontSize = size.get();
    formatting->AddControl(std::move(size));
    // Check style lets these buttons stay down while the caret's text has the attribute. The grow
    // and shrink commands are one-off steps and so are added as plain buttons in the next call.
    AddButtons(*formatting,
               {nullptr, a.rpActionFontBold1, a.rpActionFontItalic1, a.rpActionFontUnderline1,
                a.rpActionFontStrikeout1, a.rpActionFontOverline1},
               gui::tbsCheck);
    AddButtons(*formatting,
               {nullptr, a.rpActionFontGrowOnePoint1, a.rpActionFontShrinkOnePoint1, nullptr});
    // The three colour buttons are kept in members because BindEditor has to name each one to its
    // action as the caller control.
    ToolButton36 = &formatting->AddButton(a.rpActionFontColor1);
    ToolButton38 = &formatting->AddButton(a.rpActionFontBackColor1);
    formatting->AddSeparator();
    // The casts give the braced list a single element type; pointers to different action classes
    // would not form one. Grouped makes the four exclude one another, and without AllowAllUp one
    // of them stays down, as a paragraph always has some alignment.
    for (gui::TAction* align : {static_cast<gui::TAction*>(a.rpActionAlignLeft1),
                                static_cast<gui::TAction*>(a.rpActionAlignCenter),
                                static_cast<gui::TAction*>(a.rpActionAlignRight1),
                                static_cast<gui::TAction*>(a.rpActionAlignJustify1)})
        formatting->AddButton(align, gui::tbsCheck).Grouped = true;
    formatting->AddSeparator();
    for (gui::TAction* list : {static_cast<gui::TAction*>(a.rpActionParaBullets1),
                               static_cast<gui::TAction*>(a.rpActionParaNumbering1)}) {
        // Bullets and numbering exclude each other as well, but a paragraph may have neither, so
        // AllowAllUp permits both buttons to be up.
        gui::TToolButton& button = formatting->AddButton(list, gui::tbsCheck);
        button.Grouped = true;
        button.AllowAllUp = true;
    }
    AddButtons(*formatting, {nullptr, a.rpActionIndentDec1, a.rpActionIndentInc1, nullptr});
    ToolButton39 = &formatting->AddButton(a.rpActionParaColor1);
    ToolBar2 = &CoolBar1->AddBand(std::move(formatting), true);
}

// The mit members point to entries the menu owns. Entries appear in the order they are added, so a
// submenu is created at the very point where it should stand, and a menu with one in the middle is
// filled by several calls. LocalizeUI dereferences these pointers and must run afterwards.
void TformChat::CreateEditingMenus() {
    TrvActionsResource& a = *rpActionsResource;
    gui::TMenuItem& items = MainMenu1->Items;
    // Captions of the menus come from the language table (LocalizeUI).
    mitFile = &items.Add({});
    AddActionItems(*mitFile, {a.rpActionNew1, a.rpActionOpen1, a.rpActionSave1, a.rpActionSaveAs1,
                              a.rpActionExport1, nullptr, a.rpActionPageSetup1,
                              a.rpActionPrintPreview1, a.rpActionPrint1, nullptr});
    // Exit closes the window rather than acting on the editor, so it has a plain handler instead
    // of an action. For the same reason its caption is not covered by localizing the actions and
    // is set in LocalizeUI.
    mitExit = &mitFile->Add({}, [this] { mitExitClick(); });

    mitEdit = &items.Add({});
    AddActionItems(*mitEdit, {a.rpActionUndo1, a.rpActionRedo1, nullptr, a.rpActionCut1,
                              a.rpActionCopy1, a.rpActionPaste1, a.rpActionPasteSpecial1, nullptr,
                              a.rpActionFind1, a.rpActionFindNext1, a.rpActionReplace1, nullptr,
                              a.rpActionCharCase1, nullptr, a.rpActionInsertPageBreak1,
                              a.rpActionRemovePageBreak1, nullptr, a.rpActionSelectAll1});

    mitPara = &items.Add({});
    AddActionItems(*mitPara, {a.rpActionParagraph1,
                              a.rpActionParaBorder1,
                              nullptr,
                              a.rpActionAlignLeft1,
                              a.rpActionAlignCenter,
                              a.rpActionAlignRight1,
                              a.rpActionAlignJustify1,
                              nullptr,
                              a.rpActionParaList1,
                              a.rpActionParaBullets1,
                              a.rpActionParaNumbering1,
                              nullptr,
                              a.rpActionWordWrap1,
                              nullptr,
                              a.rpActionIndentDec1,
                              a.rpActionIndentInc1,
                              nullptr,
                              a.rpActionLineSpacing1001,
                              a.rpActionLineSpacing1501,
                              a.rpActionLineSpacing2001,
                              nullptr,
                              a.rpActionParaColor1});

    mitFont = &items.Add({});
    AddActionItems(*mitFont, {a.rpActionFonts1, a.rpActionFontEx1, nullptr});
    mitFontStyle = &mitFont->Add({});
    AddActionItems(*mitFontStyle, {a.rpActionFontBold1, a.rpActionFontItalic1,
                                   a.rpActionFontUnderline1, a.rpActionFontStrikeout1, nullptr,
                                   a.rpActionFontAllCaps1, a.rpActionFontOverline1});
    mitFontSize = &mitFont->Add({});
    AddActionItems(*mitFontSize, {a.rpActionFontShrink1, a.rpActionFontGrow1, nullptr,
                                  a.rpActionFontShrinkOnePoint1, a.rpActionFontGrowOnePoint1});
    // A second call, so that the two colours come after the style and size submenus.
    AddActionItems(*mitFont, {a.rpActionFontColor1, a.rpActionFontBackColor1});

    mitFormat = &items.Add({});
    AddActionItems(*mitFormat, {a.rpActionBackground1, a.rpActionColor1, nullptr,
                                a.rpActionFillColor1, a.rpActionItemProperties1});

    mitInsert = &items.Add({});
    AddActionItems(*mitInsert,
                   {a.rpActionInsertFile1, a.rpActionInsertPicture1, a.rpActionInsertHLine1,
                    a.rpActionInsertHyperlink1, a.rpActionInsertSymbol1});

    mitTable = &items.Add({});
    AddActionItems(*mitTable,
                   {a.rpActionInsertTable1, nullptr, a.rpActionTableInsertColLeft1,
                    a.rpActionTableInsertColRight1, nullptr, a.rpActionTableInsertRowsAbove1,
                    a.rpActionTableInsertRowsBelow1, nullptr, a.rpActionTableDeleteRows1,
                    a.rpActionTableDeleteCols1, a.rpActionTableDeleteTable1, nullptr});
    // The preceding list ends in a separator, which sets the three submenus' part of the menu off
    // from the delete commands.
    mitTableSelect = &mitTable->Add({});
    AddActionItems(*mitTableSelect, {a.rpActionTableSelectTable1, a.rpActionTableSelectCols1,
                                     a.rpActionTableSelectRows1, a.rpActionTableSelectCell1});
    mitTable->Add("-");
    mitTableAlignCellContents = &mitTable->Add({});
    AddActionItems(*mitTableAlignCellContents,
                   {a.rpActionTableCellVAlignTop1, a.rpActionTableCellVAlignMiddle1,
                    a.rpActionTableCellVAlignBottom1, a.rpActionTableCellVAlignDefault1});
    mitTableCellBorders = &mitTable->Add({});
    AddActionItems(*mitTableCellBorders,
                   {a.rpActionTableCellLeftBorder1, a.rpActionTableCellTopBorder1,
                    a.rpActionTableCellRightBorder1, a.rpActionTableCellBottomBorder1,
                    a.rpActionTableCellAllBorders1, a.rpActionTableCellNoBorders1});
    AddActionItems(*mitTable, {nullptr, a.rpActionTableSplitCells1, a.rpActionTableMergeCells1,
                               nullptr, a.rpActionTableGrid1, nullptr, a.rpActionTableProperties1});
}

// Hooks up the window's own controls and also the shared actions in rpActionsResource. It needs
// the tool bars, since the boxes and colour buttons are dereferenced. A hook added here that can
// fire during tear-down needs its counterpart in UnbindEditor.
void TformChat::BindEditor() {
    TrvActionsResource& a = *rpActionsResource;
    // The save action reports the document's name and state, and DocumentFileChange passes both on
    // to the caption and the print titles. The editor and the file filter are dropped, as this
    // window has one message to edit.
    a.rpActionSave1->OnDocumentFileChange =
        [this](richtext::TrvAction& sender, richtext::TCustomRichPaneEdit&,
               const std::string& fileName, richtext::TrvFileSaveFilter,
               bool isNew) { DocumentFileChange(sender, fileName, isNew); };
    for (richtext::TrvActionCustomColor* action : ColorActions(a)) {
        action->OnShowColorPicker = [this](richtext::TrvActionCustomColor& sender) {
            ColorPickerShow(sender);
        };
        action->OnHideColorPicker = [this](richtext::TrvActionCustomColor& sender) {
            ColorPickerHide(sender);
        };
    }
    // Three of the four picker actions have a tool button to name. rpActionColor1 stands only in
    // the Format menu, so it gets none.
    a.rpActionParaColor1->SetCallerControl(ToolButton39);
    a.rpActionFontBackColor1->SetCallerControl(ToolButton38);
    a.rpActionFontColor1->SetCallerControl(ToolButton36);
    // The click handlers take the text in the box as the user's choice, so it must be exactly what
    // was typed. Completion could extend a half-typed name or size into one nobody picked.
    cmbFont->SetAutoComplete(false);
    cmbFontSize->SetAutoComplete(false);

    cmbFont->OnClick = [this](gui::TComboBox&) { cmbFontClick(); };
    cmbFontSize->OnClick = [this](gui::TComboBox&) { cmbFontSizeClick(); };
    // Clicking into a box and out again chooses nothing: the text the
    // caret's style put there would flatten a selection of mixed fonts.
    cmbFont->OnExit = [this](gui::TComboBox&) {
        // Compares with the text last put there from the caret's style. If the box was filled with
        // Arial and still says Arial, nothing happens; if Verdana was typed over it, leaving the
        // box applies Verdana.
        if (cmbFont->GetText() != shownFontName_) cmbFontClick();
    };
    cmbFontSize->OnExit = [this](gui::TComboBox&) {
        if (cmbFontSize->GetText() != shownFontSize_) cmbFontSizeClick();
    };
    // Both boxes share one handler, which tells them apart by the address of the sender.
    cmbFont->OnKeyPress = cmbFontSize->OnKeyPress = [this](gui::TComboBox& box, char16_t& key) {
        cmbKeyPress(box, key);
    };
    RichPaneEdit1->OnCurTextStyleChanged = [this](richtext::TCustomRichPaneEdit&) {
        RichPaneEdit1CurTextStyleChanged();
    };
    RichPaneEdit1->OnKeyDown = [this](gui::TCustomControl&, uint16_t& key, gui::TShiftState) {
        RichPaneEdit1KeyDown(key);
    };
    RichPaneEdit1->OnJump = [this](richtext::TCustomRichPane&, int32_t id) {
        RichPaneEdit1Jump(id);
    };
    // styleNo and tag are references the handler writes its answers to; the other arguments it
    // leaves alone.
    RichPaneEdit1->OnReadHyperlink = [this](richtext::TCustomRichPane&, const std::string& target,
                                            const std::string&, richtext::TRPLoadFormat format,
                                            int32_t& styleNo, richtext::TRPTag& tag, std::string&) {
        RichPaneEdit1ReadHyperlink(target, format, styleNo, tag);
    };
    RichPaneEdit1->OnWriteHyperlink =
        [this](richtext::TCustomRichPane&, int32_t, richtext::TCustomRPData& data, int32_t itemNo,
               richtext::TRPSaveFormat, std::string& target,
               std::string&) { RichPaneEdit1WriteHyperlink(data, itemNo, target); };
    pmFakeDropDown.OnPopup = [this](gui::TPopupMenu&) { pmFakeDropDownPopup(); };
}

// Has to run while the controls and rpActionsResource still exist, as it dereferences them. It
// lets go of the shared actions, then of events that can fire without the user choosing anything,
// such as a box losing focus or the caret's style changing, and then of the ruler's link to the
// editor.
void TformChat::UnbindEditor() {
    TrvActionsResource& a = *rpActionsResource;
    a.rpActionSave1->OnDocumentFileChange = nullptr;
    for (richtext::TrvActionCustomColor* action : ColorActions(a))
        action->OnShowColorPicker = action->OnHideColorPicker = nullptr;
    // Focus can leave a box while the window is being taken down, and a changed text would then
    // still be applied to the editor.
    cmbFont->OnExit = cmbFontSize->OnExit = nullptr;
    RichPaneEdit1->OnCurTextStyleChanged = nullptr;
    RichPaneEdit1->OnContextPopup = nullptr;
    RPRuler1->SetRichPaneEdit(nullptr);
    RPAControlPanel1.Events().OnMarginsChanged = nullptr;
    RPAControlPanel1.Events().OnDownload = nullptr;
}

// Uses the language currently set in the control panel's library, so SetLanguage must come first.
// The steps are ordered: localizing the actions sets their captions, the two font commands are
// extended after that, and the menu is rebuilt last so that it shows the result.
void TformChat::LocalizeUI() {
    const uint8_t charset = richtext::RPALanguageCharset();
    // The hint and menu fonts are reached through global functions, so the new character set
    // applies beyond this window. Without a matching set, captions in some languages would show
    // wrong letters.
    for (gui::TFont* font : {&Font, &StatusBar1->Font, &gui::HintFont(), &gui::MenuFont()})
        font->SetCharset(charset);
    TrvActionsResource& a = *rpActionsResource;
    richtext::RPALocalizeActions(a.ActionList1);
    ruler::RPALocalizeRuler(*RPRuler1);
    // Pairs each entry with its number in the language table. The numbers do not follow the menu
    // order: Format is 3 though it stands after Font, 4, and Paragraph, 5. Reordering the rows is
    // harmless, but each number must stay with its item.
    const std::pair<gui::TMenuItem*, int> captions[] = {{mitFile, 1},
                                                        {mitEdit, 2},
                                                        {mitFont, 4},
                                                        {mitPara, 5},
                                                        {mitFormat, 3},
                                                        {mitInsert, 6},
                                                        {mitTable, 7},
                                                        {mitExit, 10},
                                                        {mitFontSize, 13},
                                                        {mitFontStyle, 14},
                                                        {mitTableSelect, 15},
                                                        {mitTableCellBorders, 17},
                                                        {mitTableAlignCellContents, 16}};
    for (const auto& [item, message] : captions)
        item->Caption = richtext::RPAGetMessage(message);
    // The two font commands read alike in every language.
    a.rpActionFonts1->SetCaption(a.rpActionFonts1->GetCaption() + " (Standard)");
    a.rpActionFontEx1->SetCaption(a.rpActionFontEx1->GetCaption() + " (Advanced)");
    MainMenu1->Rebuild();
}

// ---- file changes and colour buttons ----

void TformChat::DocumentFileChange(richtext::TrvAction&, const std::string& FileName, bool IsNew) {
    // The bare name goes to both print titles, while a new document's caption also gets a mark:
    // with the name Untitled.rpf the window reads "Untitled.rpf (*)" and the printout is still
    // called "Untitled.rpf".
    const std::string name = richtext::RPAShownFileName(FileName);
    rpActionsResource->rpActionPrint1->Title = name;
    rpActionsResource->rpActionQuickPrint1->Title = name;
    SetCaption(IsNew ? name + " (*)" : name);
}

void TformChat::ColorPickerShow(richtext::TrvActionCustomColor& Sender) {
    // The button that ran the action; the picker outlives the click, so
    // it is kept until the picker closes.
    pickerButton_ = dynamic_cast<gui::TToolButton*>(Sender.ActionComponent);
    // The cast yields null when the action was run from something other than a tool button, such
    // as a menu entry. Then no button is pressed, and ColorPickerHide has none to release.
    if (pickerButton_) pickerButton_->SetDown(true);
}

void TformChat::ColorPickerHide(richtext::TrvActionCustomColor&) {
    if (pickerButton_) pickerButton_->SetDown(false);
    // Forgetting the button keeps a later hide from acting on one that belongs to an earlier
    // picker.
    pickerButton_ = nullptr;
}

void TformChat::pmFakeDropDownPopup() {
    rpActionsResource->rpActionInsertTable1->ShowTableSizeDialog(RichPaneEdit1, ToolButton12);
}

void TformChat::RPAControlPanel1MarginsChanged() {
    RPRuler1->UpdateMargins();
}

void TformChat::RPAControlPanel1Download(const std::string& Source) {
    // An empty source is the signal to clear the text. A source of a.png shows as "Downloading
    // a.png...".
    StatusBar1->SetSimpleText(Source.empty() ? std::string() : "Downloading " + Source + "...");
}

// ---- font boxes ----

void TformChat::RichPaneEdit1CurTextStyleChanged() {
    // Held until the method ends, so that filling the boxes from the caret's style is not taken
    // for the user choosing a font. Without it, merely moving the caret would apply that style to
    // the selection.
    rtl::TFlagGuard syncing(SyncingFontBoxes);
    const richtext::TFontInfo& style =
        *RPStyle1.GetTextStyles().GetItem(RichPaneEdit1->GetEffectiveCurTextStyle());
    // IndexOf gives -1 for a font that is not in the list, which leaves no entry selected. The
    // text is set after the index, because selecting changes the text, so the name of a missing
    // font is shown all the same.
    cmbFont->SetItemIndex(cmbFont->Items().IndexOf(style.FontName));
    cmbFont->SetText(style.FontName);
    shownFontName_ = style.FontName;
    // Called for its first half only: it refills the size list for this font and returns at the
    // syncing test. It must come before the size is looked up, or the index would belong to the
    // previous font's list.
    cmbFontClick();
    const std::string size = std::to_string(style.Size);
    cmbFontSize->SetItemIndex(cmbFontSize->Items().IndexOf(size));
    cmbFontSize->SetText(size);
    shownFontSize_ = size;
}

void TformChat::FocusEditorFromFontBox() {
    // Leaving the box is no second request to apply it.
    rtl::TFlagGuard echo(fontBoxEcho_);
    // Moving the focus raises the box's OnExit at once. If its text differs from the one last
    // shown, that would run the click handler again and apply, or beep, a second time. Both click
    // handlers return early while fontBoxEcho_ is set.
    RichPaneEdit1->SetFocus();
}

void TformChat::cmbFontClick() {
    // The two flags stop this method at different points. fontBoxEcho_ stops it entirely, while
    // SyncingFontBoxes, tested further down, still lets the size list be refilled for the new
    // font.
    if (fontBoxEcho_) return;
    // The text shown is the name: a picked entry shows its own text.
    const std::string name = cmbFont->GetText();
    {
        // The size list refilled is no request to apply its size.
        rtl::TFlagGuard echo(fontBoxEcho_);
        cmbFontSize->SetFontName(name);
    }
    if (SyncingFontBoxes) return;
    const int32_t index = cmbFont->Items().IndexOf(name);
    // A typed name that is not in the list is not applied and only sounds the beep. The focus goes
    // back to the editor in either case.
    if (index < 0) {
        gui::MessageBeep(0);
    } else {
        cmbFont->SetItemIndex(index);
        ApplyFontProperty(*rpActionsResource->rpActionFontEx1, richtext::rpfxFontName,
                          [&](gui::TFont& font) { font.SetName(name); });
    }
    FocusEditorFromFontBox();
}

void TformChat::cmbFontSizeClick() {
    // Either flag ends the method here, since unlike the font name a size has no dependent list to
    // refresh.
    if (SyncingFontBoxes || fontBoxEcho_) return;
    int32_t size = 0;
    // Spaces around the number are accepted, so " 12 " counts as 12, while "12.5", letters or an
    // empty box fail the conversion and beep without touching the text.
    if (!rtl::TryStrToInt(rtl::Trim(cmbFontSize->GetText()), size)) {
        gui::MessageBeep(0);
    } else {
        // Within the sizes the grow and shrink commands keep to.
        TrvActionsResource& a = *rpActionsResource;
        // With limits of 8 and 72, for instance, 200 would become 72 and 3 would become 8.
        // std::clamp requires the lower limit not to exceed the upper one, so the two actions'
        // limits must be kept in that order.
        size = std::clamp(size, a.rpActionFontShrinkOnePoint1->MinSize,
                          a.rpActionFontGrowOnePoint1->MaxSize);
        // Writes the size back so that the box shows what is applied, not what was typed, after
        // trimming or clamping.
        cmbFontSize->SetText(std::to_string(size));
        ApplyFontProperty(*a.rpActionFontEx1, richtext::rpfxSize,
                          [&](gui::TFont& font) { font.SetSize(size); });
    }
    FocusEditorFromFontBox();
}

void TformChat::cmbKeyPress(gui::TComboBox& Sender, char16_t& Key) {
    if (Key != u'\r') return;
    // Zeroing the key consumes Enter, so the box does not process it further. Unlike leaving the
    // box, Enter applies the text even if it is unchanged, which is how one font is deliberately
    // given to a mixed selection.
    Key = 0;
    if (&Sender == cmbFont)
        cmbFontClick();
    else
        cmbFontSizeClick();
}

// ---- links ----

void TformChat::RichPaneEdit1KeyDown(uint16_t& Key) {
    if (Key != gui::VK_RETURN && Key != gui::VK_SPACE) return;
    richtext::TrvActionInsertHyperlink& links = *rpActionsResource->rpActionInsertHyperlink1;
    // This runs before the key reaches the text, so the caret still stands right behind the typed
    // address. Marking comes first: ending the link afterwards keeps the space or new paragraph,
    // and what follows, out of it. Key is left as it is, so the character is still entered.
    links.MarkTypedAddress(*RichPaneEdit1);
    links.EndLinkAtCaret(*RichPaneEdit1);
}

void TformChat::RichPaneEdit1Jump(int32_t JumpId) {
    // A message copied from the viewer may carry any target: only web and
    // mail addresses (and places in the document) are followed.
    const std::string target = JumpTarget(*RichPaneEdit1, JumpId);
    std::string address;
    // A target such as "#notes" is a place in the document and skips the address tests. For others
    // the order matters: RPAOpenableLinkAddress fills address, and only if it succeeds does
    // IsOpenableLink judge the result. Failing either test shows the refusal and opens nothing.
    if (!target.starts_with('#') &&
        !(richtext::RPAOpenableLinkAddress(target, address) && IsOpenableLink(address)))
        return ShowRefusedLink(target);
    rpActionsResource->rpActionInsertHyperlink1->OpenLinkTarget(*RichPaneEdit1, JumpId);
}

void TformChat::RichPaneEdit1ReadHyperlink(const std::string& Target,
                                           richtext::TRPLoadFormat DocFormat, int32_t& StyleNo,
                                           richtext::TRPTag& ItemTag) {
    richtext::TrvActionInsertHyperlink& links = *rpActionsResource->rpActionInsertHyperlink1;
    // Only a bare address read as a URL needs a link style chosen for it. For other formats the
    // style number passed in is kept.
    if (DocFormat == richtext::rplfURL) StyleNo = links.FindLinkTextStyle(*RichPaneEdit1, -1);
    // The target is kept in the item's tag as text, whatever the format.
    // RichPaneEdit1WriteHyperlink reads it from there, so the two must agree on the tag as the
    // link's storage.
    ItemTag.Text = links.LinkTargetToText(Target);
}

void TformChat::RichPaneEdit1WriteHyperlink(richtext::TCustomRPData& RPData, int32_t ItemNo,
                                            std::string& Target) {
    // The tag is taken from the document passed in, to which ItemNo refers, and not from the
    // editor, whose items may be numbered differently.
    Target = RPData.GetItemTag(ItemNo).Text;
}

} // namespace chatapp
