/*
 * Turns a plain or formatted message into a thrown EDatabaseError; the formatting variant ends in
 * the plain one, and an unnamed component adds no prefix.
 */
#include "DataErrors.h"

namespace data {

void DatabaseError(std::string_view Message, const rtl::TComponent* Component) {
    if (Component != nullptr && !Component->Name.empty())
        throw EDatabaseError(Component->Name + ": " + std::string(Message));
    throw EDatabaseError(std::string(Message));
}

void DatabaseErrorFmt(std::string_view Format, std::initializer_list<rtl::TFormatArg> Args,
                      const rtl::TComponent* Component) {
    DatabaseError(rtl::Format(Format, Args), Component);
}

} // namespace data
