#include "core/db/embeddedfiles.h"

#include "core/db/schemamodel.h"

#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initTemplateResource()
{
    Q_INIT_RESOURCE(template);
}

namespace hemu {

void registerEmbeddedFiles()
{
    static const bool done = [] {
        initTemplateResource();
        return true;
    }();
    (void)done;
}

// Here rather than beside the parser: the build tool that makes the embedded files parses
// schema.sql too, and has no embedded copy of it.
const SchemaModel &SchemaModel::builtin()
{
    static const SchemaModel model = [] {
        registerEmbeddedFiles();
        QFile file(QStringLiteral(":/hemu/schema.sql"));
        file.open(QIODevice::ReadOnly);
        return parse(file.readAll());
    }();
    return model;
}

} // namespace hemu
