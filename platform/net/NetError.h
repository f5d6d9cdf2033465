// Errors of the networking layer. Every failure of a socket or an HTTP
// request raises a descendant of ENetError with a plain English message.
#pragma once

#include "platform/rtl/Exception.h"

namespace net {

class ENetError : public rtl::Exception {
    using rtl::Exception::Exception;
};

// The peer closed the connection, or it was shut down on this side.
class EConnClosed : public ENetError {
    using ENetError::ENetError;
};

// A received line was longer than the caller's maximum.
class ELineTooLong : public ENetError {
    using ENetError::ENetError;
};

// The connection did not come up within the connect time-out.
class EConnectTimeout : public ENetError {
    using ENetError::ENetError;
};

} // namespace net
