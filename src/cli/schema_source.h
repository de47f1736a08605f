#pragma once

#include "domain/entities/saved_schema.h"
#include "domain/entities/scrape_template.h"
#include <tessivo/field_schema.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace veltrane::cli {

// Where an extraction's field schema comes from. Each raises UsageError with what was wrong.
namespace schema_source {

// "NAME:TYPE" options in their order; the name runs to the last colon.
tessivo::FieldSchema fromFieldOptions(const QStringList& options);

// A JSON file holding one object that maps field names to type names, in its order.
tessivo::FieldSchema fromFile(const QString& path);

// The entry whose id is key, else the one entry named key.
const ScrapeTemplate& findTemplate(const QList<ScrapeTemplate>& templates, const QString& key);
const SavedSchema& findSavedSchema(const QList<SavedSchema>& schemas, const QString& key);

} // namespace schema_source

} // namespace veltrane::cli
