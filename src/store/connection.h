// What every store connection gets once its key has been verified: the
// schema, and the settings the list queries rely on.
//
// The benchmark opens its unencrypted baseline through the same function, so
// both sides of a comparison run with the same schema and settings.
#pragma once

#include "lib/result.h"
#include "store/sqlite.h"

namespace merova {

// Runs the schema script on `db` (a keyed, verified connection). On failure
// returns the engine's description; `db` is then unchanged or only partly
// set up and should be closed.
Status prepare_connection(sql::Db& db);

}  // namespace merova
