// Seeded random scripts of edits made through the editor control (typed
// characters, inserted text with line ends and tabs, pictures, lines and
// tab items, caret keys in between). After every step, every Undo and
// every Redo the partially reformatted layout equals a full layout of a
// copy; undoing everything gives back the RPF bytes from before the
// script, redoing everything those from after it; the caret never needs
// setting right.
#include "EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPStyle.h"

#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditControlInvariantTest : public EditorTest {
protected:
    std::mt19937 rng;
    int32_t Pick(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); }

    void Step() {
        static const char16_t* typed[] = {u"a", u"b ", u"č", u"\u0436", u"\U0001F600", u"xy z"};
        static const char* inserted[] = {"one two",
                                         "line\r\nnext",
                                         "a\tb",
                                         ("long words that wrap "
                                          "around the narrow page"),
                                         "\n",
                                         "p\fq"};
        switch (Pick(8)) {
        case 0:
        case 1:
            editor->TypeText(typed[Pick(6)]);
            break;
        case 2:
            editor->InsertText(inserted[Pick(6)], Pick(2) == 0);
            break;
        case 3:
            editor->InsertPicture("", std::make_unique<gui::TBitmap>(8 + Pick(300), 10),
                                  rpvaBaseline);
            break;
        case 4:
            editor->InsertHLine(1, blsSolid, gui::clNone);
            break;
        case 5:
            editor->InsertTab();
            break;
        default: {
            // Move the caret somewhere else first.
            TRPEditRPData& d = Data();
            const int32_t item = Pick(d.GetItemCount());
            const int32_t length = d.GetItemStyle(item) < 0 ? 1
                                                            : RPTextLength(d.GetRawItemText(item),
                                                                           d.GetItemOptions(item));
            d.SetCaretAtItem(item, d.GetItemStyle(item) < 0 ? Pick(2) : 1 + Pick(length + 1));
            editor->SetCurTextStyle(Pick(3));
            break;
        }
        }
    }

    void RunScript(uint32_t Seed) {
        rng.seed(Seed);
        editor->Clear();
        editor->ClearUndo();
        for (int32_t p = 0; p < 4 + Pick(4); ++p)
            Data().AddText("some text in paragraph " + std::to_string(p), Pick(2), 0);
        editor->FormatDocument();
        Data().SetCaretAtItem(0, 1);
        const std::string start = Rpf(*editor);
        for (int32_t step = 0; step < 30; ++step) {
            Step();
            CheckLayout("seed " + std::to_string(Seed) + " step " + std::to_string(step));
        }
        const std::string end = Rpf(*editor);
        EXPECT_NE(end, start) << "seed " << Seed;
        EXPECT_GT(Data().GetItemCount(), 8) << "seed " << Seed;
        CheckUndoRedo(start, "seed " + std::to_string(Seed));
    }
};

// The caret also stays in step with the layout: it never needs setting
// right (which would be reported).
TEST_F(EditControlInvariantTest, RandomControlScriptsKeepLayoutAndUndoRedo) {
    std::vector<std::string> reports;
    rtl::LogErrorSink = [&](std::string_view Message) { reports.emplace_back(Message); };
    for (uint32_t seed = 1; seed <= 15; ++seed)
        RunScript(seed);
    rtl::LogErrorSink = nullptr;
    EXPECT_EQ(reports, std::vector<std::string>{});
}

} // namespace
