// The text form of a streamed component, for storing components where a
// readable text is wanted (table definitions in the database's master
// table). It converts the binary component form of WriteComponent into text
// and back, value by value, so that text -> binary -> text is exact:
//
//   object Name: TClassName
//     Count = 12
//     Ratio = 0.25            (a float; 45292.5d is a date-time)
//     Title = 'it''s'#13#10'two lines'
//     Kind = skTable          (an enumeration; True, False and nil as such)
//     Options = [opA, opB]    (a set)
//     Data = {0A0B}           (binary data in hexadecimal)
//     Sizes = (1 2 3)         (a list of values)
//     Items = <
//       item
//         Name = 'first'
//       end>                  (a collection: one property list per item)
//   end
//
// Keywords are read without regard to case. Malformed text raises
// EParserError naming the line; a damaged binary form raises EReadError.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

namespace rtl {

// Text that is not a component text form; the message names the line.
class EParserError : public Exception {
    using Exception::Exception;
};

// Reads one component in the binary form from Input's position and writes
// its text form to Output.
void ObjectBinaryToText(TStream& Input, TStream& Output);
// Reads one component in the text form from Input's position and writes the
// binary form that ReadComponent reads to Output.
void ObjectTextToBinary(TStream& Input, TStream& Output);

} // namespace rtl
