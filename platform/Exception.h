#pragma once
// Base of every exception the system raises: a message that says what failed and where.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
  std::string Message() const { return what(); }
};

// A user abort: callers stop quietly, it is not reported as a failure.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(const std::string& msg) : Exception(msg) {}
};

// Raised where a value cannot be converted to the requested kind.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
