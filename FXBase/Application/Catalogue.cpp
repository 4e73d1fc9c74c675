#include "FXBase/Application/Catalogue.h"

#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

namespace {

void* CatalogueText(const char* text)
{
    return const_cast<char*>(text);
}

} // namespace

void* AnswerNodeCatalogue(const CatalogueRow* rows, int32_t numRows, NodeRowConstructor construct, int32_t query,
                          int32_t index)
{
    if (index < 0 || index >= numRows)
        return nullptr;
    const CatalogueRow& row = rows[index];
    switch (query) {
    case kCatalogueClassId:
        return CatalogueText(row.m_classId);
    case kCatalogueName:
        return CatalogueText(row.m_name);
    case kCatalogueDescription:
        return CatalogueText(row.m_description);
    case kCatalogueCategory:
        return CatalogueText(row.m_category);
    case kCatalogueColour:
        return reinterpret_cast<void*>(static_cast<uintptr_t>(row.m_colour));
    case kCatalogueConstructNode: {
        Effect* effect = construct(index);
        if (!effect)
            return nullptr;
        EffectClassInfo info;
        info.m_name = row.m_name;
        info.m_classId = row.m_classId;
        info.m_category = row.m_category;
        info.m_description = row.m_description;
        info.m_colour = row.m_colour;
        effect->SetClassInfo(info);
        return effect;
    }
    default:
        return nullptr;
    }
}

void* AnswerImporterCatalogue(const CatalogueRow* rows, int32_t numRows, ImporterRowConstructor construct,
                              int32_t query, int32_t index)
{
    if (index < 0 || index >= numRows)
        return nullptr;
    const CatalogueRow& row = rows[index];
    switch (query) {
    case kCatalogueClassId:
        return CatalogueText(row.m_classId);
    case kCatalogueName:
        return CatalogueText(row.m_name);
    case kCatalogueDescription:
        return CatalogueText(row.m_description);
    case kCatalogueCategory:
        return CatalogueText(row.m_category);
    case kCatalogueConstruct: {
        ResourceImporter* importer = construct(index);
        if (!importer)
            return nullptr;
        importer->SetClassInfo({row.m_classId, row.m_name, row.m_description, row.m_category});
        return importer;
    }
    default:
        return nullptr;
    }
}

} // namespace Orvane::FXBase
