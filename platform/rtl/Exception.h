// The one exception tree of the system. Every engine raises a descendant of
// Exception; its Message is an 8-bit text in the code page of the raiser.
#pragma once

#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A text that is not a number, date or Boolean of the expected form.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A variant that cannot be turned into the requested type.
class EVariantError : public Exception {
    using Exception::Exception;
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};

// An index outside a list's bounds.
class EListError : public Exception {
    using Exception::Exception;
};

// The silent exception: it ends an operation that a handler chose to
// abandon, and callers pass it on without reporting it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

} // namespace rtl
