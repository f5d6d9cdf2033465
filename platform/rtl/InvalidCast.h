// The exception of an object used as a class it is not of.
#pragma once

#include "platform/rtl/Exception.h"

namespace rtl {

class EInvalidCast : public Exception {
    using Exception::Exception;
};

} // namespace rtl
