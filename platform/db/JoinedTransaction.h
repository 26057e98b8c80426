#pragma once
// One outer transaction that the other transactions of a connection join while
// a scope lasts, so that a piece of work done by many owners of their own
// transactions (the frames of an editor) is written whole or not at all.
//
// While the scope is in place:
//   - a read-only transaction reads in the outer one (it sees the outer one's
//     uncommitted rows); its commit and rollback close its datasets as always
//     and end nothing on the server;
//   - a write transaction that starts joins the outer one until it ends: its
//     statements run there, its first statement sets a savepoint, its commit
//     releases the savepoint and its rollback goes back to it. The savepoints of
//     several such transactions nest in the order they were set, so a rollback
//     also undoes what others wrote after that savepoint; the work in the outer
//     transaction as a whole decides. A write transaction already active when
//     the scope begins goes on in its own transaction.
// A savepoint is named by the lowest number not taken by another savepoint still
// open in the outer transaction, so its name recurs and its statements are kept
// prepared like the others.
// The scope ends before the outer transaction commits or rolls back. The joined
// transactions keep the statements they prepared, as across their own commits:
// each run binds its statement to the transaction it runs in, so the next scope's
// outer transaction runs them without preparing them again.
namespace db {

class Connection;
class Transaction;

class JoinedScope {
public:
    JoinedScope(Connection* db, Transaction* outer);
    ~JoinedScope();
    JoinedScope(const JoinedScope&) = delete;
    JoinedScope& operator=(const JoinedScope&) = delete;

private:
    Connection* db_;
};

// The outer transaction of a connection while a scope is in place (else null).
Transaction* JoinTarget(const Connection* db);

} // namespace db
