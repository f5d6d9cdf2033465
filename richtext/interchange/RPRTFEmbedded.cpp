// What the reader does with pictures, objects, fields and bookmarks: the
// data of "pict" and "objdata" groups, the decoding and reporting of
// pictures, and the fields it acts on (linked pictures, symbols and
// sequences).
#include "RPRTF.h"

#include "platform/rtl/FileLocks.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/interchange/RPPictureFile.h"
#include "richtext/model/RPFuncs.h"

#include <algorithm>
#include <filesystem>

namespace richtext {

namespace {

constexpr size_t kPictureBlock = 65536;

bool IsBlank(uint8_t ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v';
}

} // namespace

void TRPRTFReader::StartPicture() {
    if (picture_) throw Stop{rtf_ec_InvalidPicture}; // a picture inside a picture
    if (OnNewPicture) {
        picture_ = std::make_unique<TRPRTFPicture>();
        picture_->ShapePicture = state_.Destination == rtf_ds_ShapePicture;
    }
    state_.Destination = rtf_ds_Picture;
}

void TRPRTFReader::ReadPictureData(uint8_t First) {
    // Hexadecimal digits are read here, straight from the input, into
    // blocks; the character that ends a run is read again by the parse
    // loop, and a digit left over at its end is dropped.
    int high = HexDigit(First);
    if (high < 0) return;
    pictureBlock_.clear();
    auto writeBlock = [this] {
        picture_->Data.WriteString(pictureBlock_);
        pictureBlock_.clear();
    };
    while (!AtEnd()) {
        const uint8_t ch = ReadChar();
        const int digit = HexDigit(ch);
        if (digit < 0) {
            if (ch == '\r' || ch == '\n') continue;
            PushBack();
            break;
        }
        if (high < 0) {
            high = digit;
            continue;
        }
        pictureBlock_.push_back(static_cast<char>(high << 4 | digit));
        high = -1;
        if (pictureBlock_.size() == kPictureBlock) writeBlock();
    }
    writeBlock();
}

void TRPRTFReader::AddObjectData(uint8_t Ch) {
    if (!object_) return;
    if (state_.InputMode == rtf_im_Binary) {
        object_->Data.Write(&Ch, 1);
        return;
    }
    if (IsBlank(Ch)) return; // writers break hexadecimal data into lines
    const int digit = HexDigit(Ch);
    if (digit < 0) throw Stop{rtf_ec_InvalidPicture};
    if (dataHex_.Add(digit)) object_->Data.Write(&dataHex_.Value, 1);
}

bool TRPRTFReader::ReportPicture(TRPRTFPicture* Picture, std::unique_ptr<gui::TGraphic>& Graphic,
                                 const std::string& FileName) {
    FinishParagraph();
    bool inserted = false;
    CallHandler(OnNewPicture, Picture, Graphic, position_, FileName, inserted);
    if (inserted) position_ = rtf_ts_ContinuePara;
    return inserted;
}

void TRPRTFReader::EndPicture() {
    FlushWithTables();
    // The picture and any field picture are freed however this ends.
    TRPFinally release([this] {
        picture_.reset();
        state_.FieldPicture.reset();
    });
    // A linked picture of the field stands in place of its result.
    if (state_.PictureFromFieldInserted) return;
    if (!picture_) {
        if (OnNewPicture) throw Stop{rtf_ec_InvalidPicture};
        return;
    }
    std::unique_ptr<gui::TGraphic> graphic;
    try {
        graphic = picture_->Decode(PixelsPerInch, ExtractMetafileBitmaps);
    } catch (const std::exception&) {
        throw Stop{rtf_ec_InvalidPicture};
    }
    if (graphic) RPAfterGraphicLoaded(*graphic);
    const bool inserted = ReportPicture(picture_.get(), graphic, std::string());
    if (picture_->ShapePicture) shapePictureInserted_ = inserted;
    if (!inserted && state_.FieldPicture) {
        std::unique_ptr<gui::TGraphic> fieldPicture = std::move(state_.FieldPicture);
        RPAfterGraphicLoaded(*fieldPicture);
        ReportPicture(nullptr, fieldPicture, std::string());
    }
}

void TRPRTFReader::EndObjectData() {
    FlushWithTables();
    if (!object_) return;
    object_->Data.SetPosition(0);
    FinishParagraph();
    bool inserted = false;
    CallHandler(OnNewObject, *object_, position_, inserted);
    objectInserted_ = inserted;
    if (inserted) position_ = rtf_ts_ContinuePara;
}

void TRPRTFReader::EndFieldInstruction() {
    const std::string instruction = rtl::Trim(state_.FieldInstruction.View());
    if (OnNewPicture) IncludePicture(instruction);
    if (OutputSymbol(instruction) || ReportSequence(instruction)) {
        // The field's result repeats what was reported: the enclosing
        // field group skips it.
        state_.FieldResultHandled = true;
        saved_[depth_ - 1]->FieldResultHandled = true;
    }
}

void TRPRTFReader::EndField() {
    if (state_.FieldPicture && OnNewPicture) {
        // Reported as part of the enclosing field (a hyperlink around it).
        std::unique_ptr<gui::TGraphic> fieldPicture = std::move(state_.FieldPicture);
        state_.FieldInstruction = saved_[depth_ - 1]->FieldInstruction;
        RPAfterGraphicLoaded(*fieldPicture);
        ReportPicture(nullptr, fieldPicture, std::string());
    }
    state_.FieldInstruction.Clear();
    state_.PictureFromFieldInserted = false;
    state_.FieldPicture.reset();
}

void TRPRTFReader::IncludePicture(std::string_view Instruction) {
    std::optional<std::string> name = RPRTFIncludePictureName(Instruction, BasePath);
    if (!name) return;
    bool invalid = false;
    std::unique_ptr<gui::TGraphic> graphic = ImportPicture(*name, invalid);
    if (!graphic || invalid) {
        const std::string decoded = RPDecodeURLEscapes(*name, false);
        bool decodedInvalid = false;
        if (decoded != *name)
            if (std::unique_ptr<gui::TGraphic> other = ImportPicture(decoded, decodedInvalid)) {
                graphic = std::move(other);
                invalid = decodedInvalid;
                name = decoded;
            }
    }
    if (!graphic) return;
    if (invalid) {
        state_.FieldPicture = std::move(graphic);
        return;
    }
    // While the handler runs it sees the instruction of the enclosing field
    // (a hyperlink around the picture).
    const TRPRTFSharedText own = state_.FieldInstruction;
    try {
        RPAfterGraphicLoaded(*graphic);
        if (depth_ >= 2) state_.FieldInstruction = saved_[depth_ - 2]->FieldInstruction;
        FinishParagraph();
        bool inserted = false;
        OnNewPicture(*this, nullptr, graphic, position_, *name, inserted);
    } catch (...) {
        // The picture is abandoned; the rest of the field is read.
    }
    state_.FieldInstruction = own;
    position_ = rtf_ts_ContinuePara;
    state_.PictureFromFieldInserted = true;
}

namespace {

// A name under Folder (by its words alone) at which nothing stands: the
// loader may still stand a placeholder in for it, yet there is nothing to
// read.
bool NamesNothingInside(const std::string& FileName, const std::string& Folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::symlink_status(FileName, error).type() != fs::file_type::not_found) return false;
    const std::string file = fs::absolute(FileName, error).lexically_normal().string();
    std::string base = fs::absolute(Folder, error).lexically_normal().string();
    if (error || file.empty() || base.empty()) return false;
    if (!base.ends_with('/')) base += '/';
    return file.size() > base.size() && file.starts_with(base);
}

} // namespace

std::unique_ptr<gui::TGraphic> TRPRTFReader::ImportPicture(const std::string& Location,
                                                           bool& Invalid) {
    std::unique_ptr<gui::TGraphic> graphic;
    Invalid = false;
    // The application's loader sees only names the rule lets through, so
    // that no loader of its own can read past it.
    const std::optional<std::string> path = LinkedFilePath(Location);
    if (!path) return graphic;
    if (OnImportPicture) {
        try {
            OnImportPicture(*this, *path, graphic, Invalid);
        } catch (...) {
            graphic.reset(); // a picture that cannot be had is left out
        }
    }
    if (!graphic) graphic = RPLoadPictureFile(*path);
    return graphic;
}

std::optional<std::string> TRPRTFReader::LinkedFilePath(const std::string& FileName) const {
    if (!LinkedFilesAllowed || BasePath.empty()) return std::nullopt;
    std::string path = FileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (rtl::FileIsInsideFolder(path, BasePath) || NamesNothingInside(path, BasePath)) return path;
    return std::nullopt;
}

bool TRPRTFReader::OutputSymbol(std::string_view Instruction) {
    const std::optional<TRPRTFSymbolField> symbol = RPRTFParseSymbolField(Instruction);
    if (!symbol) return false;
    // The character is a run of its own in the field's font and size.
    TRPRTFCharProperties& chars = state_.CharProps;
    const int32_t size = chars.Size;
    TRPFinally restore([&] {
        chars.Size = size;
        chars.FontNameOverride.clear();
    });
    FlushText(rtf_ts_ContinuePara);
    chars.Size = static_cast<int32_t>(rtl::Round(symbol->Size));
    chars.FontNameOverride = symbol->FontName;
    OutputChar(symbol->Code);
    FlushText(rtf_ts_ContinuePara);
    return true;
}

bool TRPRTFReader::ReportSequence(std::string_view Instruction) {
    if (!OnNewSeq) return false;
    const std::optional<TRPRTFSeqField> seq = RPRTFParseSeqField(Instruction);
    if (!seq) return false;
    FinishParagraph();
    CallHandler(OnNewSeq, position_, seq->Name, seq->NumberingType, seq->Reset, seq->StartFrom);
    position_ = rtf_ts_ContinuePara;
    return true;
}

} // namespace richtext
