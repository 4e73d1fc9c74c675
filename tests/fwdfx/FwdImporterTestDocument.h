#pragma once
// A current document with the renderer's factories (and so the renderer's importer
// catalogue), a fresh folder for the files a test writes, and helpers to make importers
// and nodes of the catalogue.

#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "fwdfx/FwdFactory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Orvane::Test {

class FwdImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvane_fwd_importers_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        FXBase::Document::SetCurrent(&m_document);
    }
    void TearDown() override
    {
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_folder / name).string();
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }
    std::string FilePath(const std::string& name) const { return (m_folder / name).string(); }
    static std::string ReadFile(const std::string& path)
    {
        std::string bytes;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return bytes;
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
        return bytes;
    }

    // An importer of the catalogue with its "Filename" set; the caller releases it.
    FXBase::ResourceImporter* MakeImporter(const char* classId, const std::string& path)
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(classId);
        EXPECT_NE(importer, nullptr) << classId;
        if (importer)
            importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        return importer;
    }

    // A node of the class with the "Attributes" resource property; the caller releases it.
    FXBase::Effect* MakeNode(const char* classId, const char* property)
    {
        FXBase::Effect* node = m_document.CreateEffect(classId);
        EXPECT_NE(node, nullptr) << classId;
        if (node && !node->FindProperty("Attributes", property))
            node->AddPropertyResource("Attributes", property, "0", nullptr);
        return node;
    }

    static std::string Value(FXBase::Node* node, const char* property)
    {
        return node->FindProperty("Attributes", property)->GetValueString();
    }

    FXBase::Document m_document;
    std::filesystem::path m_folder;
};

} // namespace Orvane::Test
