// The layout block of RPF: margins, text widths and BiDi mode of the view,
// and the continuation part of a document that is a piece of another (a
// printed page). Reading checks every size against the bytes there are.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"

namespace richtext {

namespace {
constexpr int32_t kMarginsSize = 25;      // six 32-bit values and a byte
constexpr int32_t kContinuationSize = 16; // four 32-bit values
constexpr int32_t kWithMargins = 0;
constexpr int32_t kContinuationOnly = 1;

[[noreturn]] void InvalidFormat() {
    throw ERichPaneError("Invalid RPF format");
}
} // namespace

// Writes the optional length, the type, the size and then the body. The size counts only what
// follows it: margins and continuation make 25 + 16 = 41. The length adds 8 for the type and size
// fields, here 49.
void TRPLayoutInfo::SaveToStream(rtl::TStream& Stream, bool WithLength,
                                 bool ContinuationOnly) const {
    // The marker fields alone do not bring this part along; without either flag the reader sets
    // them to -1 and 0.
    const bool continuation = FirstParaAborted || LastParaAborted;
    const int32_t size =
        (ContinuationOnly ? 0 : kMarginsSize) + (continuation ? kContinuationSize : 0);
    if (WithLength) RPFWriteInt32(Stream, size + 8);
    RPFWriteInt32(Stream, ContinuationOnly ? kContinuationOnly : kWithMargins);
    RPFWriteInt32(Stream, size);
    if (!ContinuationOnly) {
        // LoadFromStream reads the values in this same order, without names to check them by.
        for (int32_t value :
             {LeftMargin, RightMargin, TopMargin, BottomMargin, MinTextWidth, MaxTextWidth})
            RPFWriteInt32(Stream, value);
        Stream.WriteBuffer(&BiDiMode, 1);
    }
    if (continuation) {
        RPFWriteInt32(Stream, FirstParaAborted ? 1 : 0);
        RPFWriteInt32(Stream, LastParaAborted ? 1 : 0);
        RPFWriteInt32(Stream, FirstMarkerListNo);
        RPFWriteInt32(Stream, FirstMarkerLevel);
    }
}

// Leaves out the length, because the end of the line already bounds the block.
void TRPLayoutInfo::SaveToHexLine(rtl::TStream& Stream, bool ContinuationOnly) const {
    TRPMemoryStream bytes;
    SaveToStream(bytes, false, ContinuationOnly);
    RPFWriteLine(Stream, RPFStreamToHex(bytes));
}

// Loaded is set only at the end. When an exception leaves this method, the fields read before it
// already have their new values.
void TRPLayoutInfo::LoadFromStream(rtl::TStream& Stream, bool WithLength) {
    auto remaining = [&] { return Stream.GetSize() - Stream.GetPosition(); };
    auto readInt = [&] {
        if (remaining() < 4) InvalidFormat();
        return RPFReadInt32(Stream);
    };
    if (WithLength) readInt(); // the chunk's own length says nothing more
    const int32_t type = readInt();
    int32_t size = readInt();
    // Checked before the body is read, so that the final Seek stays inside the stream.
    if (size < 0 || size > remaining()) InvalidFormat();
    if (type == kWithMargins) {
        if (size < kMarginsSize) InvalidFormat();
        int32_t* margins[] = {&LeftMargin,   &RightMargin,  &TopMargin,
                              &BottomMargin, &MinTextWidth, &MaxTextWidth};
        for (int32_t* margin : margins)
            *margin = readInt();
        Stream.ReadBuffer(&BiDiMode, 1);
        if (BiDiMode > rpbdRightToLeft) InvalidFormat();
        // From here size is what is left of the block: 41 - 25 = 16 means that a continuation
        // follows.
        size -= kMarginsSize;
    } else if (type != kContinuationOnly) {
        InvalidFormat();
    }
    // Set even if no continuation follows, so that nothing of an earlier load remains.
    FirstParaAborted = LastParaAborted = false;
    FirstMarkerListNo = -1;
    FirstMarkerLevel = 0;
    if (size >= kContinuationSize) {
        FirstParaAborted = readInt() != 0;
        LastParaAborted = readInt() != 0;
        FirstMarkerListNo = readInt();
        FirstMarkerLevel = readInt();
        size -= kContinuationSize;
    }
    Stream.Seek(size, rtl::TSeekOrigin::soCurrent); // what a later version adds
    Loaded = true;
}

void TRPLayoutInfo::LoadFromHexLine(std::string_view Line) {
    TRPMemoryStream bytes;
    // An odd number of digits or a bad one ends here. On success the stream stands at its start,
    // ready for LoadFromStream.
    if (!RPFHexToStream(Line, bytes)) InvalidFormat();
    LoadFromStream(bytes, false);
}

void TRPLayoutInfo::LoadFromString(std::string_view Bytes, bool WithLength) {
    rtl::TMemoryStream bytes{std::string(Bytes)};
    LoadFromStream(bytes, WithLength);
}

} // namespace richtext
