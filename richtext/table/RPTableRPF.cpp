// The table's RPF record: the header line, the item's name, its extra
// properties, a marker line "1" and the table as a component stream,
// either a length-prefixed binary block or one hexadecimal line.
#include "richtext/model/RPFMisc.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTablePrintItem.h"
#include "richtext/table/RPTableStream.h"

namespace richtext {

namespace {

// The writer puts this mode in the record header and the reader compares BodyMode with it, so both
// must use the same value; 0 in the header announces the hexadecimal line.
constexpr int32_t kBinaryBody = 2;

} // namespace

// Must agree with the number of lines SaveRPFExtraProperties writes, because the line count in the
// record header is built from it. A property added to one has to be added to the other, under the
// same condition.
int32_t TRPTableItemInfo::GetRPFExtraPropertyCount() const {
    return TRPFullLineItemInfo::GetRPFExtraPropertyCount() +
           (BackgroundImageFileName.empty() ? 0 : 1);
}

void TRPTableItemInfo::SaveRPFExtraProperties(rtl::TStream& Stream) const {
    TRPFullLineItemInfo::SaveRPFExtraProperties(Stream);
    if (!BackgroundImageFileName.empty())
        RPFWriteExtraStrProperty(Stream, rpespImageFileName, BackgroundImageFileName);
}

// The file name is stored as it comes and nothing is loaded here; any other code is passed to the
// base class, whose answer is returned.
bool TRPTableItemInfo::SetExtraStrProperty(TRPExtraItemStrProperty Code, const std::string& Value) {
    if (Code != rpespImageFileName) return TRPFullLineItemInfo::SetExtraStrProperty(Code, Value);
    BackgroundImageFileName = Value;
    return true;
}

bool TRPTableItemInfo::GetExtraStrProperty(TRPExtraItemStrProperty Code, std::string& Value) const {
    if (Code != rpespImageFileName) return TRPFullLineItemInfo::GetExtraStrProperty(Code, Value);
    Value = BackgroundImageFileName;
    return true;
}

void TRPTableItemInfo::SaveRPFRecord(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ParaNo,
                                     const std::string& Name, bool ForceSameAsPrev,
                                     const TRPTableSW& Component) {
    const bool binary = RPData.GetRPFOptions().Contains(rpfoSaveBinary);
    // The 3 stands for the name, the marker line and the body. With one extra property the record
    // has 4 lines: name at 0, property at 1, marker at 2 and body at 3, which is how ReadRPFLine
    // tells them apart.
    WriteRPFHeader(Stream, RPData, GetRPFExtraPropertyCount() + 3, ParaNo, ForceSameAsPrev,
                   binary ? kBinaryBody : 0);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    SaveRPFExtraProperties(Stream);
    RPFWriteLine(Stream, "1");
    if (binary)
        RPFWriteControlBytes(Stream, Component);
    else
        RPFWriteLine(Stream, RPFSaveControlToHex(Component));
}

void TRPTableItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t, int32_t ParaNo,
                               const std::string& Name, bool ForceSameAsPrev) {
    SaveRPFRecord(Stream, RPData, ParaNo, Name, ForceSameAsPrev, TRPTableSW(*this));
}

void TRPTableItemInfo::SaveRPFPart(rtl::TStream& Stream, TCustomRPData& RPData, int32_t,
                                   int32_t ParaNo, const std::string& Name, bool ForceSameAsPrev,
                                   const TRPMultiDrawItemPart& Part) {
    // The part may be of another class, and then the pointer is null. In that case, or when its
    // rows do not lie within the table, the info set up next stays in force and the whole table is
    // saved.
    auto* printed = dynamic_cast<const TRPTablePrintedPart*>(&Part);
    TRPTableStreamSaveInfo info{0, 0, GetRowCount(), GetColCount(), false, false};
    if (printed && printed->FirstRow() >= 0 && printed->LastRow() < GetRowCount() &&
        printed->FirstRow() <= printed->LastRow()) {
        // The heading rows, when every page repeats them, come first.
        const bool heading = CanRepeatHeadingRows() &&
                             printed->FirstRow() >= std::min(HeadingRowCount, GetRowCount());
        // With two heading rows, a part of rows 5 to 9 is saved as 5 rows from row 5 with the
        // heading added. A part that starts at row 0 or 1 already holds heading rows, so the flag
        // stays false and they are not written twice.
        info = {printed->FirstRow(),
                0,
                printed->LastRow() - printed->FirstRow() + 1,
                GetColCount(),
                heading,
                false,
                printed};
    }
    SaveRPFRecord(Stream, RPData, ParaNo, Name, ForceSameAsPrev, TRPTableSW(*this, info));
}

void TRPTableItemInfo::SaveRPFSelection(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                                        int32_t ParaNo) {
    // Without a cell selection these bounds remain and the whole table is written.
    TRPTableStreamSaveInfo info{0, 0, GetRowCount(), GetColCount(), false, true};
    if (TRPCellRect rect; GetNormalizedSelectionBounds(false, rect))
        info = {rect.Row, rect.Col, rect.RowCount, rect.ColCount, false, true};
    SaveRPFRecord(Stream, RPData, ParaNo, RPData.GetRawItemText(ItemNo), false,
                  TRPTableSW(*this, info));
}

bool TRPTableItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData*, int32_t LineNo,
                                   int32_t LineCount, int32_t BodyMode, std::string& Name,
                                   bool& BinaryNext) {
    if (LineNo == 0) {
        Name = RPFDecodeLineBreaks(Line);
        return true;
    }
    // The body is found by its position, counted from the end, since the number of property lines
    // before it varies. Hexadecimal text needs two digits per byte, so an odd length is refused
    // before decoding.
    if (LineNo == LineCount - 1) {
        std::string bytes;
        if (BodyMode == kBinaryBody)
            bytes = Line;
        else if (Line.size() % 2 != 0 || !RPFHexToBytes(Line, bytes))
            return false;
        // The stream is read straight into this table. An rtl exception from damaged data is
        // turned into false here, so it does not leave the method.
        try {
            rtl::TMemoryStream stream(std::move(bytes));
            TRPTableSW component(*this);
            rtl::ReadComponent(stream, component);
        } catch (const rtl::Exception&) {
            return false;
        }
        return true;
    }
    // The line before the body is the marker. Its text is not examined; its place alone makes it
    // the moment to tell the caller that a binary block follows instead of a text line.
    if (LineNo == LineCount - 2) {
        if (BodyMode == kBinaryBody) BinaryNext = true;
        return true;
    }
    ReadRPFExtraProperty(Line);
    return true;
}

void TRPTableItemInfo::ImportedFrom(TRPLoadFormat Format) {
    if (Format == rplfRTF || Format == rplfRPF || Format == rplfOther) TableState &= ~rptsFresh;
}

void TRPTableItemInfo::AfterLoading(TRPLoadFormat Format) {
    // For each item the two list calls come before its own AfterLoading, and the items are visited
    // in index order within a cell.
    Rows->ForEachCell([Format](TRPTableCellData& cell, int32_t, int32_t) {
        for (int32_t i = 0; i < cell.GetItemCount(); ++i) {
            cell.AddSeqToList(i);
            cell.AddMarkerToList(i);
            cell.GetItem(i)->AfterLoading(Format);
        }
    });
}

} // namespace richtext
