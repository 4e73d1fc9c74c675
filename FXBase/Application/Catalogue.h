#pragma once
// Catalogue tables: one row per node or importer type, answered through the catalogue
// query interface of FactoryManager.h. The tables themselves are generated at build time
// from one data file per catalogue; this header gives them the row record and the code
// that answers the queries and constructs the row's object.

#include <cstdint>

namespace Orvane::FXBase {

class Effect;
class ResourceImporter;

struct CatalogueRow {
    const char* m_classId;
    const char* m_name;
    const char* m_description;
    const char* m_category;
    // 0xRRGGBB; 0 for importers, which have no colour.
    uint32_t m_colour;
};

// A new object of the row's class (default-constructed, no class information yet).
using NodeRowConstructor = Effect* (*)(int32_t index);
using ImporterRowConstructor = ResourceImporter* (*)(int32_t index);

// Queries 0 class id, 1 name, 2 description, 3 category, 4 colour, 5 construct: a new node
// whose class information holds the row's texts and colour and node shape -1. Null for an
// index outside the table and for any other query.
void* AnswerNodeCatalogue(const CatalogueRow* rows, int32_t numRows, NodeRowConstructor construct, int32_t query,
                          int32_t index);
// Queries 0 class id, 1 name, 2 description, 3 category, 4 construct: a new importer whose
// class information holds the row's texts. Null for an index outside the table and for any
// other query.
void* AnswerImporterCatalogue(const CatalogueRow* rows, int32_t numRows, ImporterRowConstructor construct,
                              int32_t query, int32_t index);

} // namespace Orvane::FXBase
