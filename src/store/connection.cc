#include "store/connection.h"

#include "store/schema.h"

namespace merova {

Status prepare_connection(sql::Db& db) { return db.exec(kSchemaScript); }

}  // namespace merova
