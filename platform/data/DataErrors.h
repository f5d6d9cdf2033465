// The data-set framework's errors: EDatabaseError, the class every data-set
// failure is raised with (the database engine's own errors derive from it),
// and the framework's usual English texts, formatted with rtl::Format.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace data {

// Takes over the constructors of rtl::Exception, so a message string is enough to build one, and
// handlers of the base class catch it too.
class EDatabaseError : public rtl::Exception {
    using Exception::Exception;
};

// CheckActive raises this text and CheckInactive the next one, each with the data set as
// component, so a named data set appears in front.
inline constexpr char SDataSetClosed[] = "Cannot perform this operation on a closed dataset";
inline constexpr char SDataSetOpen[] = "Cannot perform this operation on an open dataset";
inline constexpr char SDataSetEmpty[] = "Cannot perform this operation on an empty dataset";
inline constexpr char SDataSetReadOnly[] = "Cannot modify a read-only dataset";
inline constexpr char SNotEditing[] = "Dataset not in edit or insert mode";
inline constexpr char SRecordNotFound[] = "Record not found";
inline constexpr char SCircularDataLink[] = "Circular datalinks are not allowed";
// The texts with %s go through DatabaseErrorFmt, whose arguments must follow the order of the
// placeholders; here it is the field name alone.
inline constexpr char SFieldNotFound[] = "Field '%s' not found";
inline constexpr char SDuplicateFieldName[] = "Duplicate field name '%s'";
inline constexpr char SFieldReadOnly[] = "Field '%s' cannot be modified";
inline constexpr char SFieldRequired[] = "Field '%s' must have a value";
inline constexpr char SDataSetMissing[] = "Field '%s' has no dataset";
inline constexpr char SFieldAccessError[] = "Cannot access field '%s' as type %s";
// Takes the field's name, the type of the field object, then the type in the field definition, the
// order in which BindFields passes them.
inline constexpr char SFieldTypeMismatch[] =
    "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr char SUnknownFieldType[] = "Field '%s' is of an unknown type";
inline constexpr char SInvalidFieldSize[] = "Invalid field size";
// Takes four arguments: the value, the field, then the lower and the upper bound.
inline constexpr char SFieldRangeError[] =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
// Here and in the three conversion texts below the rejected value comes first and the field
// second, the reverse of SFieldAccessError, which starts with the field.
inline constexpr char SInvalidIntegerValue[] = "'%s' is not a valid integer value for field '%s'";
inline constexpr char SInvalidFloatValue[] =
    "'%s' is not a valid floating point value for field '%s'";
inline constexpr char SInvalidBoolValue[] = "'%s' is not a valid boolean value for field '%s'";
inline constexpr char SInvalidDateTimeValue[] = "'%s' is not a valid date and time for field '%s'";
inline constexpr char SIndexNotFound[] = "Index '%s' not found";
inline constexpr char SNoIndexForFields[] = "No index for fields '%s'";
inline constexpr char SDuplicateIndexName[] = "Duplicate index name '%s'";

// Raises EDatabaseError; a named component puts its name before the text
// ("Table1: Dataset not in edit or insert mode").
[[noreturn]] void DatabaseError(std::string_view Message,
                                const rtl::TComponent* Component = nullptr);
// Formats first and adds the component's name afterwards, so a percent sign in that name is not
// read as a placeholder.
[[noreturn]] void DatabaseErrorFmt(std::string_view Format,
                                   std::initializer_list<rtl::TFormatArg> Args,
                                   const rtl::TComponent* Component = nullptr);

} // namespace data
