/*
 * Checks how resources behave when their object graph nests. A hand-built folder–project loop must
 * make JSON and multipart writing throw json_exception rather than recurse without end. A resource
 * reached along several paths must be written in full each time. The deepest chain the JSON reader
 * accepts must read in and write back unchanged. The ResourceLoop fixture builds the loop before
 * each test and empties the project's folder list after it.
 */
#include "ModelTestSupport.h"

#include "model/FolderResource.h"
#include "model/ProjectResource.h"
#include "model/TrustResource.h"

#include <gtest/gtest.h>

using namespace orchestrator::model;
using modeltest::json;

namespace {

// A folder whose project lists that same folder: a loop built by hand. The fixture breaks it
// again so that the objects are freed.
class ResourceLoop : public testing::Test
{
protected:
    ResourceLoop()
        : folder(std::make_shared<FolderResource>())
        , project(std::make_shared<ProjectResource>())
    {
        folder->setName("loop");
        folder->setProject(project);
        project->setFolders({folder});
    }

    // Runs after every test, including the one that has already unset the folders.
    ~ResourceLoop() override { project->getFolders().clear(); }

    std::shared_ptr<FolderResource> folder;
    std::shared_ptr<ProjectResource> project;
};

TEST_F(ResourceLoop, FailsToWriteJsonInsteadOfOverflowingTheStack)
{
    EXPECT_THROW(folder->toJson(), web::json::json_exception);
    EXPECT_THROW(ModelBase::toJson(project->getFolders()), web::json::json_exception);
}

TEST_F(ResourceLoop, FailsToWriteMultipart)
{
    auto multipart = std::make_shared<MultipartFormData>("boundary");
    EXPECT_THROW(folder->toMultipart(multipart, "folder"), web::json::json_exception);
}

TEST_F(ResourceLoop, LeavesTheWriterUsableOnceTheLoopIsBroken)
{
    EXPECT_THROW(folder->toJson(), web::json::json_exception);
    // Unsetting the folders ends the loop, so the folder writes again and its project, with no
    // field left set, shows as an empty object.
    project->unsetFolders();
    EXPECT_EQ(folder->toJson(), json(R"({"name": "loop", "project": {}})"));
}

TEST(SharedResources, AreWrittenInFullAtEveryPlace)
{
    auto trust = std::make_shared<TrustResource>();
    trust->setName("shared");
    auto first = std::make_shared<ProjectResource>();
    first->setTrust(trust);
    auto second = std::make_shared<ProjectResource>();
    second->setTrust(trust);
    TrustResource holder;
    // The project first is listed twice and both projects share one trust. The expected output
    // shows that neither a repeat nor a shared object is taken for a loop.
    holder.setProjects({first, second, first});
    EXPECT_EQ(holder.toJson(), json(R"({"projects": [{"trust": {"name": "shared"}}, {"trust": {"name": "shared"}},
                                                     {"trust": {"name": "shared"}}]})"));
}

// Builds the most deeply nested project chain that the JSON reader still accepts.
std::string deepestReadableProjectChain()
{
    std::string opening;
    std::string closing;
    // depth counts the innermost {} as one level, and each round adds three levels: an object, an
    // object and an array. Rounds run while the next one stays within 128 levels, so 42 rounds
    // reach 1 + 126 = 127, and a 43rd would make 130.
    int depth = 1;
    while (depth + 3 <= 128)
    {
        opening += R"({"trust": {"projects": [)";
        closing = "]}}" + closing;
        depth += 3;
    }
    return opening + "{}" + closing;
}

TEST(DeepTrees, EveryTreeTheReaderAcceptsCanBeWrittenBack)
{
    const web::json::value document = json(deepestReadableProjectChain());
    ProjectResource project;
    ASSERT_TRUE(project.fromJson(document));
    EXPECT_EQ(project.toJson(), document);
}

} // namespace
