#pragma once
// The debug log of the query builder: where it writes the failures it passes over on purpose
// (a way of reading the catalogue that failed and that a fallback replaced). The query builder
// declares it and writes nothing itself: a program plugs its log in at start (the Tarvosk
// programs their debug text log, TLog of core/); without one the lines are dropped.
#include <string>

// The sink the programs plug in (zqSetDebugLog); owned by the program, which keeps it alive
// while the query builder runs.
class TzqDebugLog {
 public:
  virtual ~TzqDebugLog() = default;
  // Writes one line. Called from any thread that uses the query builder, so it must be
  // thread-safe; may raise (the caller goes on with its fallback).
  virtual void Write(const std::string& text) = 0;
};

// Plugs in the log that every later line goes to (null: none). The program keeps it alive
// while the query builder runs; any thread.
void zqSetDebugLog(TzqDebugLog* log);
TzqDebugLog* zqGetDebugLog();
// Writes a line to the plugged-in log, if any; a log that raises is passed over.
void zqWriteDebugLog(const std::string& text);
