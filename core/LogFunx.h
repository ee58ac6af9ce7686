#pragma once
// TLog: the debug text log. One file per program run, named after the program with the
// extension ".txt", in the user's documents folder (the current folder when none is known);
// created anew (owner-only) at the first line and kept open until the program ends. Each
// line is "<thread id in hex> <yyyy-mm-dd hh:nn:ss>: <text>" + CR LF. Password values in
// connection strings and statements are masked before a line is written. Any thread may
// write; lines never interleave.
#include <string>
#include <string_view>

#include "TextFunx.h"

class TLog {
 public:
  // Opens the file when it is not open yet, then appends one line. Raises Exception when
  // the file cannot be created or written.
  static void Write(const std::string& text);
  template <class... A>
  static void WriteFmt(const std::string& fmt, const A&... args) {
    Write(FormatText(fmt, std::vector<TFormatArg>{TFormatArg(args)...}));
  }
  // The file the log writes to (the default until SetFileName).
  static std::string FileName();
  // Closes the current file; the next line creates the given file anew.
  static void SetFileName(const std::string& path);
  static void Close();
};

// The one rule by which secrets are kept out of every log, message and store: the text with
// the values of password settings masked as "***": key=value pairs whose key contains
// "password", "passwd" or "pwd" (connection strings, ODBC braces, quoted values, command
// options), MySQL IDENTIFIED ... BY '...', PASSWORD('...') and SET PASSWORD ... = '...'. A
// statement is read whole: its literal is found across line ends, comments and character set
// introducers (_utf8mb4'...', N'...'). Mask a text of several lines in one call, never line
// by line.
std::string MaskPasswords(std::string_view text);
// Whether a statement holds a password-bearing form (IDENTIFIED; PASSWORD, PASSWD or PWD, also
// as the end of a longer name, given a value with "=" or called, or after SET), so that a
// server's answer to it may quote the password. A column named "password" is no such form.
bool HoldsPasswordForm(std::string_view statement);
// A server's error about statement, masked: by MaskPasswords, and when the statement holds a
// password-bearing form also every quoted text of the error (the server echoes the
// statement's text, "... near '= 's3cr3t'' at line 1", with no key word before the value)
// and every value the statement's password forms hold.
std::string MaskStatementError(std::string_view error, std::string_view statement);
