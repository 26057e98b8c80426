#pragma once
// The database client library catches SIGINT and SIGTERM for itself and answers
// them by shutting every connection of the process down, which leaves the program
// running on dead connections ("connection shutdown"). The program ends itself on
// these signals; this asks the library to leave them to it.
namespace db {

// Refuses the client library's own shutdown on a signal, for the whole process.
// Idempotent; true when the library took the refusal.
bool LeaveSignalsToTheProgram();

} // namespace db
