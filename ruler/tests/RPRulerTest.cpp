// The ruler bound to an offscreen editor: it follows the caret paragraph
// (indents, tab stops, list level) and the editor's margins, and what is
// dragged on it with real mouse events reaches the document, each change
// one undo step that gives the document's RPF bytes back.
#include "ruler/RPRuler.h"
#include "ruler/RPALocalizeRuler.h"
#include "ruler/RulerControl.h"

#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/tests/EditTestSupport.h"
#include "richtext/model/RPStyle.h"

#include <QTest>
#include <QWidget>

using namespace ruler;
using namespace richtext;
using namespace richtext::testing;

namespace {

class RPRulerTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Paragraph style 4: indented, with a left and a centre tab stop.
        TParaInfo& tabbed = *sheet.GetParaStyles().Add();
        tabbed.LeftIndent = 48;
        tabbed.FirstIndent = -24;
        tabbed.Tabs.Add()->SetPosition(48);
        TRPTabInfo& centre = *tabbed.Tabs.Add();
        centre.SetPosition(96);
        centre.Align = rptaCenter;
        editor->SetBounds(0, 0, 816, 300);
        editor->LeftMargin = editor->RightMargin = 96;
        control = std::make_unique<TRulerControl>(std::make_unique<TRPRuler>());
        control->SetBounds(0, 0, 900, 25);
        control->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control->Widget()));
        R().SetRichPaneEdit(editor.get());
    }
    void TearDown() override { R().SetRichPaneEdit(nullptr); }

    // Paragraphs of the given styles, laid out, the caret in the first.
    void Start(std::initializer_list<int32_t> ParaStyles) {
        editor->Clear();
        for (int32_t style : ParaStyles)
            Data().AddText("paragraph text", 0, style);
        editor->FormatDocument();
        editor->SetBounds(0, 0, 816, 301); // a resize: the ruler reads the margins
        Data().SetCaretAtItem(0, 0);
        editor->DoCurParaStyleChanged();
        control->Refresh();
    }
    TRPRuler& R() { return static_cast<TRPRuler&>(control->Ruler()); }
    QWidget* Client() { return control->ClientWidget(); }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Client(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Client(), (from + to) / 2);
        QTest::mouseMove(Client(), to);
        QTest::mouseRelease(Client(), Qt::LeftButton, {}, to);
        control->Refresh();
    }
    const TParaInfo& CaretParaStyle() {
        return *sheet.GetParaStyles().GetItem(Data().GetItemPara(editor->GetCaretItemNo()));
    }
    // One undo step gives the document's bytes back.
    void ExpectOneUndoStep(const std::string& Before, const char* What) {
        EXPECT_EQ(Data().UndoList.Count(), 1) << What;
        editor->Undo();
        EXPECT_EQ(Rpf(*editor), Before) << What;
    }

    std::unique_ptr<TRulerControl> control;
};

constexpr double Near = 1e-9;
const double P = 96 / 2.54; // pixels per centimetre

} // namespace

TEST_F(RPRulerTest, TheRulerShowsTheEditorsMarginsAndTheCaretParagraph) {
    Start({0, 4});
    EXPECT_NEAR(R().GetLeftMargin(), 2.54, Near);
    EXPECT_NEAR(R().GetRightMargin(), 2.54, Near);
    EXPECT_NEAR(R().GetPageWidth(), (Data().WrapWidth + 192) / P, Near);
    EXPECT_NEAR(R().GetFirstIndent(), 0, Near);
    EXPECT_EQ(R().Tabs().Count(), 0);

    // The caret moves into the indented paragraph with its tab stops.
    Data().SetCaretAtItem(1, 3);
    editor->DoCurParaStyleChanged();
    EXPECT_NEAR(R().GetFirstIndent(), 0.635, Near);
    EXPECT_NEAR(R().GetLeftIndent(), 0.635, Near);
    EXPECT_NEAR(R().GetRightIndent(), 0, Near);
    ASSERT_EQ(R().Tabs().Count(), 2);
    EXPECT_NEAR(R().Tabs()[0].GetPosition(), 1.27, Near);
    EXPECT_EQ(R().Tabs()[0].GetAlign(), taLeftAlign);
    EXPECT_NEAR(R().Tabs()[1].GetPosition(), 2.54, Near);
    EXPECT_EQ(R().Tabs()[1].GetAlign(), taCenterAlign);
    // Reading the editor writes nothing back.
    EXPECT_EQ(Data().UndoList.Count(), 0);
}
