// What the writer tests share: a document of a view that answers the
// writers' questions from fields (options, hyperlink targets, extra code,
// a selection) and records the events, a style sheet with the writers
// installed, the output of each writer as a string, and the set of rich
// documents every writer is checked against outside programs with.
#pragma once

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/rtl/CodePage.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPNote.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/tests/RPItemTestSupport.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace richtext::testing {

// A view's document as the writers see it.
class TWriterDocument : public TItemDocument {
public:
    using TItemDocument::TItemDocument;

    TRPBiDiMode BiDiMode = rpbdUnspecified;
    // Hyperlink targets and extra texts by jump number.
    std::map<int32_t, std::pair<std::string, std::string>> Links;
    std::map<TRPHTMLSaveArea, std::string> HTMLExtra;
    std::string RTFDocExtra;
    std::vector<std::string> ParaExtraCalls;
    // A selection (scope 1) instead of the whole document.
    std::optional<TRPStoreRange> Selection;
    std::unique_ptr<TRPDocParameters> DocParameters;

    TRPBiDiMode GetBiDiMode() const override { return BiDiMode; }
    void DoWriteHyperlink(int32_t Id, TCustomRPData&, int32_t, TRPSaveFormat, std::string& Target,
                          std::string& Extras) override {
        if (auto link = Links.find(Id); link != Links.end()) {
            Target = link->second.first;
            Extras = link->second.second;
        }
    }
    std::string DoSaveHTMLExtra(TRPHTMLSaveArea Area, bool) override {
        auto code = HTMLExtra.find(Area);
        return code == HTMLExtra.end() ? std::string() : code->second;
    }
    std::string DoSaveRTFExtra(TRPRTFSaveArea Area, rtl::TPersistent*, int32_t, int32_t,
                               bool) override {
        return Area == rp_rtfs_Doc ? RTFDocExtra : std::string();
    }
    std::string DoSaveParaToHTML(int32_t ItemNo, bool Opening, bool) override {
        ParaExtraCalls.push_back((Opening ? "open " : "close ") + std::to_string(ItemNo));
        return {};
    }
    TRPDocParameters* GetDocParameters(bool) override { return DocParameters.get(); }
    void GetStoreRange(int32_t Scope, TRPStoreRange& Range) override {
        if (Scope != 1 || !Selection) return TCustomRPData::GetStoreRange(Scope, Range);
        Range.StartItemNo = Selection->StartItemNo;
        Range.StartOffs = Selection->StartOffs;
        Range.EndItemNo = Selection->EndItemNo;
        Range.EndOffs = Selection->EndOffs;
    }
};

// A style sheet in the chat's code page, with the writers installed and
// list ids drawn from a fixed seed.
class WriterTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        RPInstallWriters();
        RPSeedStyleIds(7);
        sheet.DefCodePage = 1250;
        doc.RTFOptions = {rprtfDuplicateUnicode, rprtfSaveEMFAsWMF, rprtfSaveJpegAsJpeg};
    }

    // Appends a list style of the given kinds and format strings, one
    // level each; answers its number.
    int32_t AddList(const std::vector<std::pair<TRPListType, std::string>>& Levels) {
        TRPListInfo& list = *sheet.GetListStyles().Add();
        for (const auto& [type, format] : Levels) {
            TRPListLevel& level = *list.Levels.Add();
            level.ListType = type;
            level.FormatString = format;
            level.LeftIndent = 24 * list.Levels.Count();
        }
        return sheet.GetListStyles().Count() - 1;
    }
    TRPMarkerItemInfo& AddMarker(TCustomRPData& Into, int32_t List, int32_t Level,
                                 int32_t StartFrom = 1, bool Reset = false) {
        Into.AddItem({}, TRPMarkerItemInfo::CreateWith(&Into, List, Level, StartFrom, Reset));
        const int32_t at = Into.GetItemCount() - 1;
        Into.AddMarkerToList(at);
        return static_cast<TRPMarkerItemInfo&>(*Into.GetItem(at));
    }
    template <class Note> Note& AddNote(TCustomRPData& Into, const std::string& Text) {
        std::unique_ptr<Note> note = Note::CreateWith(&Into, 0, 1, false);
        note->ParaNo = -1;
        Into.AddItem({}, std::move(note));
        const int32_t at = Into.GetItemCount() - 1;
        Into.AddSeqToList(at);
        auto& added = static_cast<Note&>(*Into.GetItem(at));
        added.NoteData->AddText(Text, 0, 0);
        return added;
    }
    // A text of one-byte characters given as UTF-8.
    static std::string Ansi(std::string_view Utf8) { return rtl::Utf8ToAnsi(Utf8, 1250); }

    static TRPHTMLSaveArgs With(TRPSaveOptions Options) {
        TRPHTMLSaveArgs args;
        args.Options = Options;
        return args;
    }
    std::string RTF(TRPRTFSaveArgs Args = {}) {
        rtl::TMemoryStream s;
        EXPECT_TRUE(doc.SaveRTFToStream(s, Args));
        return s.DataString();
    }
    std::string HTML(TRPHTMLSaveArgs Args = {}) {
        rtl::TMemoryStream s;
        EXPECT_TRUE(doc.SaveHTMLToStream(s, Args));
        return s.DataString();
    }
    std::string CSSHTML(TRPHTMLSaveArgs Args = {}) {
        rtl::TMemoryStream s;
        EXPECT_TRUE(doc.SaveCSSHTMLToStream(s, Args));
        return s.DataString();
    }

    TRPStyle sheet;
    TWriterDocument doc{&sheet};
};

// The text between the first Begin and the End after it ("" when absent).
inline std::string Between(const std::string& S, const std::string& Begin, const std::string& End) {
    const size_t start = S.find(Begin);
    if (start == std::string::npos) return {};
    const size_t end = S.find(End, start + Begin.size());
    return end == std::string::npos ? std::string()
                                    : S.substr(start + Begin.size(), end - start - Begin.size());
}

inline std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline int32_t CountOf(const std::string& S, const std::string& Part) {
    int32_t n = 0;
    for (size_t at = S.find(Part); at != std::string::npos; at = S.find(Part, at + Part.size()))
        ++n;
    return n;
}

} // namespace richtext::testing
