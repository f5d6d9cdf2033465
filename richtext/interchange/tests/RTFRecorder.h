// A reader with every event wired to a log of short lines, for tests that
// compare what a piece of RTF reports with what it should. Every input read
// through it is also kept as a seed for the reader's fuzz target.
#pragma once

#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"
#include "richtext/interchange/RPRTF.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace richtext::testing {

// A position other than the first two falls through to "C", so an unexpected value is logged as
// "C" rather than stopping the test.
inline const char* PositionName(TRPRTFPosition Position) {
    return Position == rtf_ts_NewPara ? "P" : Position == rtf_ts_NewLine ? "L" : "C";
}

// Keeps an input in the fuzz corpus, named by its content.
inline void KeepAsSeed(std::string_view Rtf) {
    // The name is a hash of the bytes, so running the same test again rewrites one file instead of
    // adding another.
    const std::string path = std::string(RP_RTF_CORPUS_DIR) + "/" +
                             std::to_string(std::hash<std::string_view>()(Rtf)) + ".rtf";
    // Binary mode keeps line ends as they are in the input. A stream that can't be opened drops
    // the write without throwing, so a missing directory doesn't fail the test that is reading.
    std::ofstream(path, std::ios::binary) << Rtf;
}

// The handlers set in the constructor capture this, so a recorder has to stay at the address where
// it was built for as long as its reader is used.
struct RTFRecorder {
    TRPRTFReader reader;
    std::vector<std::string> log;
    bool insertPictures = true;
    bool insertObjects = true;
    bool supportHeaders = true;

    explicit RTFRecorder(bool unicode = true) {
        gui::EnsureGuiApplication();
        // The screen and the reader are both fixed at 96 so that logged sizes don't vary with the
        // machine that runs the test.
        gui::SetScreenPixelsPerInch(96);
        reader.PixelsPerInch = 96;
        // Hidden text gets a suffix: "abc" opening a paragraph logs "P:abc", or "P:abc(h)" when
        // the reader's current state is hidden.
        reader.OnNewText = [this](TRPRTFReader& r, const std::string& text, TRPRTFPosition p) {
            log.push_back(PositionName(p) + (":" + text) +
                          (r.GetState().CharProps.Hidden ? "(h)" : ""));
        };
        // With unicode false the handler stays empty, which lets a test see what the reader
        // reports without one.
        if (unicode)
            reader.OnNewUnicodeText = [this](TRPRTFReader&, const std::u16string& text,
                                             TRPRTFPosition p) {
                log.push_back(PositionName(p) + ("u:" + rtl::Utf16ToUtf8(text)));
            };
        reader.OnNewPicture = [this](TRPRTFReader&, TRPRTFPicture* picture,
                                     std::unique_ptr<gui::TGraphic>& graphic, TRPRTFPosition p,
                                     const std::string& fileName, bool& inserted) {
            std::string line = std::string("pict@") + PositionName(p) + ":" +
                               (graphic ? graphic->ClassName() : "nil");
            // Both size parts are optional: a missing graphic with a 20 by 10 picture logs
            // "pict@C:nil shown 20x10".
            if (graphic)
                line += " " + std::to_string(graphic->GetWidth()) + "x" +
                        std::to_string(graphic->GetHeight());
            if (picture)
                line += " shown " + std::to_string(picture->DisplayWidth) + "x" +
                        std::to_string(picture->DisplayHeight);
            if (!fileName.empty()) line += " file " + fileName;
            log.push_back(line);
            inserted = insertPictures;
            // The graphic is taken over only when the picture is accepted; otherwise it stays with
            // the reader's pointer. A null graphic is stored too, so pictures has one entry for
            // each accepted event.
            if (inserted) pictures.push_back(std::move(graphic));
        };
        reader.OnNewObject = [this](TRPRTFReader&, TRPRTFObject& object, TRPRTFPosition p,
                                    bool& inserted) {
            std::string hex;
            // Masking with 15 after the shift drops the sign bits of a negative char: the byte A5
            // gives "a" from its high half and "5" from its low half.
            for (char c : object.Data.DataString())
                hex += "0123456789abcdef"[(c >> 4) & 15], hex += "0123456789abcdef"[c & 15];
            log.push_back(std::string("obj@") + PositionName(p) + ":" +
                          std::to_string(object.ObjType) + " " + hex);
            inserted = insertObjects;
        };
        reader.OnNewSeq = [this](TRPRTFReader&, TRPRTFPosition p, const std::string& name,
                                 TRPRTFSeqType type, bool reset, int32_t start) {
            log.push_back(std::string("seq@") + PositionName(p) + ":" + name + " " +
                          std::to_string(type) + (reset ? " reset " + std::to_string(start) : ""));
        };
        reader.OnTable = [this](TRPRTFReader&, TRPRTFTableEventKind kind, bool&) {
            // The event kind indexes this array directly, so its order must follow the
            // enumeration.
            static const char* kNames[] = {"start", "end", "forced", "row", "cell"};
            log.push_back(std::string("tbl:") + kNames[kind]);
        };
        reader.OnNote = [this](TRPRTFReader&, TRPRTFNoteEventType what, TRPRTFPosition p) {
            static const char* kNames[] = {"char", "start", "endnote", "end"};
            log.push_back(std::string("note@") + PositionName(p) + ":" + kNames[what]);
        };
        reader.OnHeaderFooter = [this](TRPRTFReader&, TRPRTFHeaderFooterType type, bool starting,
                                       bool& supported) {
            log.push_back(std::string(type == rtf_hf_Header ? "header" : "footer") +
                          (starting ? "+" : "-"));
            supported = supportHeaders;
        };
        reader.OnRequiredPageBreak = [this](TRPRTFReader&) { log.push_back("page"); };
        reader.OnBookmarkStart = [this](TRPRTFReader&, const std::string& name) {
            log.push_back("bkmk:" + name);
        };
    }

    TRPRTFErrorCode Read(std::string_view Rtf) {
        // The seed is written before parsing, so an input that crashes the reader is already in
        // the corpus. The log starts empty for each read, while pictures keeps growing.
        KeepAsSeed(Rtf);
        log.clear();
        rtl::TMemoryStream stream{std::string(Rtf)};
        return reader.ReadFromStream(stream);
    }

    // The log, one event after another.
    std::string Log() const {
        std::string all;
        // The bar goes before every line but the first, giving for example "P:a|C:b". This works
        // because no handler logs an empty line.
        for (const std::string& line : log)
            all += (all.empty() ? "" : "|") + line;
        return all;
    }

    std::vector<std::unique_ptr<gui::TGraphic>> pictures;
};

} // namespace richtext::testing
