#pragma once
// Statements kept prepared. Transactions keep what they run across their commits
// (Transaction::keepStatement), and datasets may keep their query
// (Dataset::setKeepPrepared), for as long as their owner lives. A prepared
// statement keeps its tables in use and was compiled against the metadata of its
// time: whoever changes the metadata while the connection is open (drops or
// makes a table, makes a trigger) lets them go with dropStatements, before or
// right after the change. Closing the connection and attaching it again do the
// same by themselves.

namespace db {

class Connection;

// Frees on the server every statement kept prepared on the connection; each is
// prepared again at its next run.
void dropStatements(Connection* connection);

} // namespace db
