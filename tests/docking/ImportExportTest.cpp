/*
 * Checks how layout sets are listed, selected, exported and deleted, using real files in a
 * temporary folder that stands in for the program's own. The fixture writes four built-in sets, a
 * current layout and a settings file; the tests then call the class and read the files back. Menu
 * ids tie the parts together: 211 to 214 are the built-in sets, and ids from 261 on index the
 * sorted list of user layouts. SelectLayout's return value tells whether the classic set, 212,
 * meets a wide enough screen, not whether a file was copied.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "WxTestSupport.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/docking/ImportExport.h"

namespace {

// Replaces the real screen width with a settable one, so the width rule can be tested on either
// side of its limit without a matching display.
class TestImportExport : public CImportExport {
public:
    int width = 1280;

protected:
    int GetFullScreenWidth() const override { return width; }
};

class LayoutSets : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/qm_layoutsets_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        dir += "/";
        // The program folder is redirected before sets is created, and TearDown releases the two
        // in reverse, so sets never outlives the redirection.
        scope = std::make_unique<qm::ScopedProgramDir>(dir);
        sets = std::make_unique<TestImportExport>();
        ::mkdir((dir + "layout").c_str(), 0755);
        for (int n = 1; n <= 4; ++n) Write("layout/" + std::to_string(n) + ".layout", "built-in " + std::to_string(n));
        Write("layout.xml", "current");
        Write("usercfg.xml", "settings");
    }
    void TearDown() override
    {
        sets.reset();
        scope.reset();
        // One test takes away the rights on userlayout. Without restoring them first, rm could not
        // empty that folder unless run as root.
        std::system(("chmod -R u+rwx '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
    }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // A missing file reads as empty text, just like an empty one; Exists tells the two apart.
    std::string Read(const std::string& name)
    {
        std::ifstream in(dir + name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool Exists(const std::string& name) { return access((dir + name).c_str(), F_OK) == 0; }
    void MakeUserDir() { ::mkdir((dir + "userlayout").c_str(), 0755); }

    std::string dir;
    std::unique_ptr<qm::ScopedProgramDir> scope;
    std::unique_ptr<TestImportExport> sets;
};

// Separators are reported as 0, so one list of numbers checks both the ids and where the separator
// stands.
std::vector<int> MenuIds(wxMenu* menu)
{
    std::vector<int> ids;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        ids.push_back(item->IsSeparator() ? 0 : item->GetId());
    }
    return ids;
}

} // namespace

TEST_F(LayoutSets, PathsLieBesideTheProgram)
{
    EXPECT_EQ(sets->GetLayoutFile(), dir + "layout.xml");
    EXPECT_EQ(sets->GetSysLayoutFile("2"), dir + "layout/2.layout");
    EXPECT_EQ(sets->GetUserLayoutFile("a"), dir + "userlayout/a.layout");
    EXPECT_EQ(sets->GetUserLayoutXmlFile("a"), dir + "userlayout/a.xml");
}

TEST_F(LayoutSets, MenuListsBuiltInAndUserLayouts)
{
    if (!wxtest::HaveDisplay()) GTEST_SKIP() << "no display";
    // No user folder: four items and no separator; a given list stays as it was.
    std::unique_ptr<wxMenu> menu(sets->BuildLayoutMenu(nullptr));
    EXPECT_EQ(MenuIds(menu.get()), (std::vector<int>{211, 212, 213, 214}));
    EXPECT_TRUE(menu->FindItemByPosition(0)->IsCheckable());
    std::vector<wxString> names{"kept"};
    sets->GetUserLayoutNames(names);
    EXPECT_EQ(names, std::vector<wxString>{"kept"});

    MakeUserDir();
    // Of these four entries only a.layout counts: the first has no name before its ending, b.xml
    // has the wrong ending, and c.layout is a folder.
    Write("userlayout/.layout", "x");
    Write("userlayout/a.layout", "x");
    Write("userlayout/b.xml", "x");
    ::mkdir((dir + "userlayout/c.layout").c_str(), 0755);
    // Refills the menu built above. Its old items must go first, or 211 to 214 would appear twice.
    sets->BuildLayoutMenu(menu.get());
    EXPECT_EQ(MenuIds(menu.get()), (std::vector<int>{211, 212, 213, 214, 0, 261}));
    EXPECT_EQ(menu->FindItemByPosition(5)->GetItemLabelText(), "a");
    EXPECT_EQ(sets->GetCachedUserLayoutNames(), std::vector<wxString>{"a"});
}

TEST_F(LayoutSets, UserListIsCappedAtFifty)
{
    MakeUserDir();
    // Names run from n100 to n159. Their equal length makes text order match number order, so a
    // cap of 50 ends at n149.
    for (int i = 0; i < 60; ++i) Write("userlayout/n" + std::to_string(100 + i) + ".layout", "x");
    std::vector<wxString> names;
    sets->GetUserLayoutNames(names);
    ASSERT_EQ(names.size(), 50u);
    EXPECT_EQ(names.front(), "n100");
    EXPECT_EQ(names.back(), "n149");
    // Every listed name can be selected.
    Write("userlayout/n149.layout", "last");
    // 261 + 49 = 310 is the last user id. The result is false although the copy succeeds, since
    // only 212 can answer true.
    EXPECT_FALSE(sets->SelectLayout(261 + 49));
    EXPECT_EQ(Read("layout.xml"), "last");
}

TEST_F(LayoutSets, UnreadableUserFolderGivesAnEmptyList)
{
    MakeUserDir();
    Write("userlayout/a.layout", "x");
    ::chmod(dir.c_str(), 0755);
    ::chmod((dir + "userlayout").c_str(), 0);
    // Root reads every folder: the listing runs in a child without privileges then.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped first, because after setuid the process may no longer change it.
        // Exit code 2 marks a failed drop. The temporary folder was opened to 0755 above since
        // mkdtemp creates it as 0700, which would shut this user out.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::vector<wxString> names{"kept"};
        sets->GetUserLayoutNames(names);
        // An unreadable folder must clear the caller's list, whereas a folder that does not exist
        // leaves it as it was. _exit ends the child without running the fixture's TearDown, which
        // would delete the folder under the parent.
        _exit(names.empty() && sets->GetCachedUserLayoutNames().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LayoutSets, SelectingCopiesTheSetOverTheCurrentLayout)
{
    // large is true only for 212 on a screen wider than 1023: 1024 passes, 1000 does not, and 211
    // or 214 never do. The file is copied in each case, whatever the answer.
    struct Case {
        int id;
        int width;
        bool large;
        const char* text;
    } cases[] = {
        {212, 1280, true, "built-in 2"}, {212, 1024, true, "built-in 2"}, {212, 1000, false, "built-in 2"},
        {211, 1280, false, "built-in 1"}, {214, 1920, false, "built-in 4"},
    };
    for (const Case& c : cases) {
        // Id and width are packed into one number: 212 at 1280 is traced as 2121280.
        SCOPED_TRACE(c.id * 10000 + c.width);
        Write("layout.xml", "current");
        sets->width = c.width;
        EXPECT_EQ(sets->SelectLayout(c.id), c.large);
        EXPECT_EQ(Read("layout.xml"), c.text);
    }

    // A missing set file, an id past the listed names and ids of no set change nothing.
    Write("layout.xml", "current");
    // 215 would be layout/5.layout, which was not written. 261 has no user layout behind it yet,
    // and 311 is one past the 50 possible user ids.
    EXPECT_FALSE(sets->SelectLayout(215));
    EXPECT_FALSE(sets->SelectLayout(261));
    EXPECT_FALSE(sets->SelectLayout(311));
    EXPECT_FALSE(sets->SelectLayout(100));
    EXPECT_EQ(Read("layout.xml"), "current");
    // The classic set answers by the screen alone, even when its file cannot be copied.
    ASSERT_EQ(::unlink((dir + "layout/2.layout").c_str()), 0);
    for (const int width : {1280, 1000}) {
        sets->width = width;
        EXPECT_EQ(sets->SelectLayout(212), width > 1023) << width;
        EXPECT_EQ(Read("layout.xml"), "current") << width;
    }
    sets->width = 1280;
    // The main window checks the file first: a set without its file is said, not loaded.
    EXPECT_TRUE(sets->LayoutSource(215).EndsWith("layout/5.layout"));
    EXPECT_TRUE(sets->LayoutSource(212).EndsWith("layout/2.layout"));
    EXPECT_TRUE(sets->LayoutSource(261).empty());
    EXPECT_TRUE(sets->LayoutSource(100).empty());

    MakeUserDir();
    for (const char* n : {"one", "three", "two"}) Write(std::string("userlayout/") + n + ".layout", n);
    // Nothing in this test has listed the folder since the files were written, so SelectLayout
    // must find the names itself. Sorted they are one, three, two, which makes 263 "two" and 264
    // one too many.
    EXPECT_FALSE(sets->SelectLayout(263));
    EXPECT_EQ(Read("layout.xml"), "two");  // the third name in the list
    EXPECT_FALSE(sets->SelectLayout(264));
    EXPECT_EQ(Read("layout.xml"), "two");
}

TEST_F(LayoutSets, ExportAndDeleteTakePlainNamesOnly)
{
    // No user folder exists at this point; the export has to create it.
    EXPECT_TRUE(sets->ExportLayout("mine"));
    EXPECT_EQ(Read("userlayout/mine.layout"), "current");
    // The user's folder and layouts, like the other user files, are the user's only.
    struct stat st;
    ASSERT_EQ(0, ::stat((dir + "userlayout").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    ASSERT_EQ(0, ::stat((dir + "userlayout/mine.layout").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    Write("layout.xml", "newer");
    EXPECT_TRUE(sets->ExportLayout("mine"));
    EXPECT_EQ(Read("userlayout/mine.layout"), "newer");
    EXPECT_TRUE(sets->ExportLayout(wxString::FromUTF8("\xe6\x88\x91\xe7\x9a\x84")));

    // Covers both kinds of slash, leading dots, a control character and the empty name. Joined to
    // the folder unchecked, "../usercfg" would write usercfg.layout beside the program.
    for (const char* bad : {"../usercfg", "a/b", "a\\b", "..", ".hidden", "x\ty", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(sets->ExportLayout(bad));
        EXPECT_FALSE(sets->DeleteUserLayout(bad));
    }
    EXPECT_EQ(Read("usercfg.xml"), "settings");
    EXPECT_FALSE(Exists("usercfg.layout"));

    // Only names the listing found are deleted, with their ".xml" companions.
    Write("userlayout/mine.xml", "x");
    // The file exists, but no listing has run since the export, so the name is unknown and the
    // delete is refused. After GetUserLayoutNames the same call succeeds.
    EXPECT_FALSE(sets->DeleteUserLayout("mine"));
    std::vector<wxString> names;
    sets->GetUserLayoutNames(names);
    EXPECT_TRUE(sets->DeleteUserLayout("mine"));
    EXPECT_FALSE(Exists("userlayout/mine.layout"));
    EXPECT_FALSE(Exists("userlayout/mine.xml"));

    // A user "folder" that is a file: nothing is written anywhere.
    std::system(("rm -rf '" + dir + "userlayout'").c_str());
    Write("userlayout", "not a folder");
    EXPECT_FALSE(sets->ExportLayout("other"));
    EXPECT_EQ(Read("userlayout"), "not a folder");
}
