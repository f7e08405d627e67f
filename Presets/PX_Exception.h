// The exceptions of the NKS preset code, the only code of the framework that reports failures by
// throwing. PX_Exception is a standard exception with an owned message; only its six kinds are
// thrown, by value, with the message built first (a literal or formatString output). Catch them
// by reference as PX_Exception or std::exception; a copy carries an independent message.
// RIFF::Exception (libgig) and the msgpack exceptions are not wrapped: they pass through the NKS
// code as they are. Note that RIFF::Exception is not a std::exception: catch it by name.
#pragma once

#include <exception>
#include <string>

class PX_Exception : public std::exception {
public:
    PX_Exception(const PX_Exception& other);
    PX_Exception& operator=(const PX_Exception& other);
    ~PX_Exception() override;

    // The message's characters; an empty message gives "", never null.
    const char* what() const noexcept override;

protected:
    explicit PX_Exception(std::string message);

private:
    std::string message;
};

// A value set or read through the wrong type for its key, a null key, or a key foreign to the chunk.
class ValueTypeException : public PX_Exception {
public:
    explicit ValueTypeException(std::string message) : PX_Exception(std::move(message)) {}
};

// A required key without a value, an asked-for value not set, an empty bank chain, no pages.
class ValueNotSetException : public PX_Exception {
public:
    explicit ValueNotSetException(std::string message) : PX_Exception(std::move(message)) {}
};

// A page, slot or bank-chain index out of range.
class IndexOutOfBoundsException : public PX_Exception {
public:
    explicit IndexOutOfBoundsException(std::string message) : PX_Exception(std::move(message)) {}
};

// Content that breaks an NKS rule (two adjacent controllers of one page in the same section).
class NotStandardConformException : public PX_Exception {
public:
    explicit NotStandardConformException(std::string message) : PX_Exception(std::move(message)) {}
};

// A RIFF file that is not an NKS file, or an NKS file with a chunk missing or broken.
class FormatException : public PX_Exception {
public:
    explicit FormatException(std::string message) : PX_Exception(std::move(message)) {}
};

// A null NKS_Data or RIFF file handed to the NKS file code.
class NullPointerException : public PX_Exception {
public:
    explicit NullPointerException(std::string message) : PX_Exception(std::move(message)) {}
};

// printf-style formatting (the C runtime's conversions: %s with a C string, %d with an int) into
// a new string of whatever length the result needs. Throws only std::bad_alloc. any thread.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
