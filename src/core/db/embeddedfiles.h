#pragma once

namespace hemu {

/// Makes the files embedded in hemucore (a static library) readable under ":/hemu/": the blank
/// account set, the server form of it and schema.sql. Cheap after the first call.
void registerEmbeddedFiles();

} // namespace hemu
