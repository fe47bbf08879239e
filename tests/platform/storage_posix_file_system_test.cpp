/*
 * Tests PosixFileSystem on the real disk, in a folder made for this process and deleted before and
 * after each test. One test goes through the steps of replacing a file, from a temporary name to
 * the final one; the other makes operations fail and checks that the error text gives the reason.
 */
#include "platform/storage/PosixFileSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace tide {
namespace {

class PosixFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = ::testing::TempDir() + "tmp/posix_fs_" + std::to_string(::getpid());
        std::filesystem::remove_all(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string root;
    PosixFileSystem fs;
};

TEST_F(PosixFileSystemTest, WritesFlushesAndReplacesFiles) {
    const std::string folder = root + "/a/b";
    ASSERT_TRUE(fs.CreateFolders(folder));
    ASSERT_TRUE(fs.CreateFolders(folder));  // an existing folder is fine
    // The length is given because the text contains a zero byte, where a plain C string would end:
    // 5 + 1 + 1 + 4 = 11 bytes.
    const std::string bytes("line\n\0\xff end", 11);
    for (const std::string& content : {bytes, std::string("second, shorter")}) {
        FsResult<FileHandle> h = fs.OpenForWrite(folder + "/t");
        ASSERT_TRUE(h.ok()) << h.error;
        ASSERT_TRUE(fs.Write(h.value, content));
        ASSERT_TRUE(fs.Flush(h.value));
        ASSERT_TRUE(fs.Close(h.value));
        // The second pass renames over the file left by the first, so replacing an existing file
        // is covered too. The file is flushed before the rename and the folder after it, since the
        // new name is recorded in the folder.
        ASSERT_TRUE(fs.Rename(folder + "/t", folder + "/f"));
        ASSERT_TRUE(fs.FlushFolder(folder));
        EXPECT_FALSE(fs.Exists(folder + "/t"));
        FsResult<std::string> read = fs.ReadFile(folder + "/f", 1024);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.value, content);
    }
    EXPECT_TRUE(fs.Remove(folder + "/f"));
    EXPECT_FALSE(fs.Exists(folder + "/f"));
}

TEST_F(PosixFileSystemTest, FailuresNameThePathAndTheOsReason) {
    // The root must exist, so that the failures below come from the missing parts under it.
    ASSERT_TRUE(fs.CreateFolders(root));
    const std::string missing = root + "/no/such/file";
    EXPECT_EQ(fs.OpenForWrite(missing).error, "open for writing '" + missing + "': No such file or directory");
    EXPECT_EQ(fs.ReadFile(missing, 10).error, "open '" + missing + "': No such file or directory");
    EXPECT_NE(fs.Rename(missing, root + "/x").error.find("No such file or directory"), std::string::npos);
    EXPECT_NE(fs.Remove(missing).error.find("No such file or directory"), std::string::npos);
    EXPECT_NE(fs.FlushFolder(root + "/no").error.find("No such file or directory"), std::string::npos);
    EXPECT_NE(fs.ReadFile(root, 10).error.find("not a regular file"), std::string::npos);

    FsResult<FileHandle> h = fs.OpenForWrite(root + "/big");
    ASSERT_TRUE(fs.Write(h.value, std::string(100, 'x')));
    ASSERT_TRUE(fs.Close(h.value));
    // The limit is inclusive: 100 bytes are refused at 99 and read in full at 100.
    EXPECT_NE(fs.ReadFile(root + "/big", 99).error.find("100 bytes, more than the limit of 99"), std::string::npos);
    EXPECT_EQ(fs.ReadFile(root + "/big", 100).value.size(), 100u);
    EXPECT_FALSE(fs.Write(FileHandle{}, "x"));
}

}  // namespace
}  // namespace tide
