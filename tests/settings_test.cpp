// settings_test.cpp -- the settings file: what it takes and refuses, that
// it reads back what it writes, that a broken one gives the defaults with
// a line naming the file and the line, that only a change writes it, and
// that nothing but the desktop program reads it.
#include "controls.h"
#include "desktop.h"
#include "settings.h"
#include "test_support.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { reset_key_map(); }
    void TearDown() override { reset_key_map(); }
};

bool parse(const std::string& text, sSettings& s, std::string& why)
{
    char buf[400] = "";
    const bool ok = parse_settings(text.data(), text.size(), "FILE", s, buf, sizeof buf);
    why = buf;
    return ok;
}

// Each line a setting; the first that cannot be had names its line.
TEST_F(SettingsTest, LinesTakenAndRefused)
{
    struct Case {
        const char* text;
        const char* refused_at; // "" when the text is taken, else "FILE:N:" and a word of the reason
        const char* word;
    };
    // clang-format off
    const Case cases[] = {
        {"", "", ""},
        {"# only a comment\n\n   \n", "", ""},
        {"scale = 3\nfullscreen = yes\nmute = YES\nmusic-volume = 0\neffects-volume = 10\n", "", ""},
        {"scale=fit", "", ""},                                 // no spaces, no last line feed
        {"\tjump =  x ,  space  \r\n", "", ""},                // a CR, tabs, spaces
        {"Start = Return", "", ""},                            // names in any case
        {"scale = 9\n", "FILE:1:", "scale"},
        {"scale = 2.5\n", "FILE:1:", "scale"},
        {"# a\nmute = maybe\n", "FILE:2:", "yes or no"},
        {"music-volume = 11\n", "FILE:1:", "0 to 10"},
        {"effects-volume = -1\n", "FILE:1:", "0 to 10"},
        {"music-volume = 007\n", "", ""},
        {"music-volume = 0007\n", "FILE:1:", "0 to 10"},
        {"colour = blue\n", "FILE:1:", "no setting"},
        {"just words\n", "FILE:1:", "'='"},
        {"jump = hyperspace\n", "FILE:1:", "no key"},
        {"jump = x,\n", "FILE:1:", "no key"},                 // an empty name after the comma
        {"jump = a, b, c, d, e\n", "FILE:1:", "at most 4"},
        {"jump = left\n", "FILE:1:", "only key"},              // walking left's only key
        {"jump = x\npause = x\n", "FILE:2:", "already does jump"},
    };
    // clang-format on
    for (const Case& c : cases) {
        reset_key_map();
        sSettings s;
        default_settings(s);
        std::string why;
        const bool ok = parse(c.text, s, why);
        EXPECT_EQ(ok, *c.refused_at == '\0') << '"' << c.text << "\": " << why;
        if (!ok) {
            EXPECT_EQ(why.rfind(c.refused_at, 0), 0u) << why;
            EXPECT_NE(why.find(c.word), std::string::npos) << why;
        }
    }
    // A NUL byte is no text.
    sSettings s;
    default_settings(s);
    std::string why;
    EXPECT_FALSE(parse(std::string("mute = no\nscale = 2\0 1\n", 23), s, why));
    EXPECT_EQ(why.rfind("FILE:2:", 0), 0u) << why;
}

// What is written reads back the same, keys and all, and the defaults of
// the actions not given are there as comments only.
TEST_F(SettingsTest, WrittenFileReadsBackTheSame)
{
    sSettings s;
    default_settings(s);
    std::string why;
    ASSERT_TRUE(parse("scale = 2\nfullscreen = yes\nmusic-volume = 4\njump = x, right ctrl\nstart = enter\n", s, why))
        << why;
    const std::string dir = test_temp_dir() + "/not/yet/there";
    const std::string path = dir + "/settings";
    char buf[400];
    ASSERT_TRUE(write_settings(path, s, buf, sizeof buf)) << buf;
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a made directory is the player's only";
    const std::string text = test_text_of(path);
    EXPECT_NE(text.find("\njump = x, right ctrl\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n# pause = p, return, enter\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\npause ="), std::string::npos) << "a default written as a setting: " << text;

    reset_key_map();
    sSettings back;
    default_settings(back);
    ASSERT_TRUE(parse(text, back, why)) << why << "\n" << text;
    EXPECT_EQ(back.scale, 2);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_FALSE(back.mute);
    EXPECT_EQ(back.music_volume, 4);
    EXPECT_EQ(back.effects_volume, VOLUME_MAX);
    EXPECT_EQ(std::memcmp(back.keys, s.keys, sizeof s.keys), 0);
    EXPECT_TRUE(key_does(ACTION_JUMP, SDLK_RCTRL));
    EXPECT_FALSE(key_does(ACTION_JUMP, SDLK_LALT));
    EXPECT_TRUE(key_does(ACTION_START, SDLK_KP_ENTER));
    EXPECT_FALSE(key_does(ACTION_START, SDLK_LCTRL));
    EXPECT_TRUE(key_does(ACTION_PAUSE, SDLK_KP_ENTER)) << "start's Enter is the title's; pause keeps its own";

    // A directory that cannot be made: a reason, and no file.
    const std::string plain = test_temp_dir() + "/plain";
    test_write_file(plain, {'x'});
    EXPECT_FALSE(write_settings(plain + "/voreva-pellu/settings", s, buf, sizeof buf));
    EXPECT_NE(std::strstr(buf, "plain"), nullptr) << buf;
}

// The desktop program's start: a missing file is the defaults, silently;
// a broken one the defaults, with one line naming the file and its line;
// the launcher's --key wins; M writes the file, the launcher's options
// are not written with it, and nothing else is written.
TEST_F(SettingsTest, DesktopProgramReadsRemembersAndFallsBack)
{
    const std::string home = test_temp_dir() + "/config";
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const std::string path = home + "/voreva-pellu/settings";
    std::string where;
    ASSERT_TRUE(settings_path(where));
    EXPECT_EQ(where, path);

    load_settings(); // no file
    EXPECT_EQ(nb_music_volume, VOLUME_MAX);
    EXPECT_TRUE(key_does(ACTION_JUMP, SDLK_LALT));
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0) << "a start with nothing changed wrote the file";

    mkdir(home.c_str(), 0700);
    mkdir((home + "/voreva-pellu").c_str(), 0700);
    test_write_file(path, std::vector<uint8_t>{'m', 'u', 't', 'e',  '=', 'y', 'e', 's', '\n', 'j', 'u', 'm',
                                               'p', '=', 'x', '\n', 's', 'c', 'a', 'l', 'e',  '=', '2', '\n'});
    setenv("VOREVA_PELLU_KEYS", "pause = x, p\nfly = up\n", 1); // x from the file's jump: refused, it is jump's only
    load_settings();
    unsetenv("VOREVA_PELLU_KEYS");
    EXPECT_EQ(flag_start_mute, 1);
    EXPECT_EQ(nb_start_scale, 2);
    EXPECT_TRUE(key_does(ACTION_JUMP, SDLK_x));
    EXPECT_FALSE(key_does(ACTION_PAUSE, SDLK_x));

    setenv("VOREVA_PELLU_KEYS", "jump = space\n", 1); // the command line's jump wins over the file's
    load_settings();
    unsetenv("VOREVA_PELLU_KEYS");
    EXPECT_TRUE(key_does(ACTION_JUMP, SDLK_SPACE));
    EXPECT_FALSE(key_does(ACTION_JUMP, SDLK_x));

    // M unmutes: the file is written with mute = no, its own jump = x kept
    // (not the launcher's space).
    remember_setting(CHANGED_MUTE, false);
    std::string text = test_text_of(path);
    EXPECT_NE(text.find("\nmute = no\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\njump = x\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nscale = 2\n"), std::string::npos) << text;

    // A broken file: the defaults, and one line with the file and the line.
    test_write_file(path, std::vector<uint8_t>{'s', 'c', 'a', 'l', 'e', '=', '2', '\n', 'm', 'u', 't', 'e', '=', '?'});
    const std::string out = test_temp_dir() + "/stdout";
    std::fflush(stdout);
    const int saved = dup(1);
    const int into = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(into, 0);
    dup2(into, 1);
    close(into);
    load_settings();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    const std::string said = test_text_of(out);
    EXPECT_EQ(said,
              "settings: " + path + ":2: mute takes yes or no, not '?'; the game plays with the default settings\n");
    EXPECT_EQ(nb_start_scale, 0) << "a broken file's good lines were kept";
    EXPECT_TRUE(key_does(ACTION_JUMP, SDLK_LALT));
    unsetenv("XDG_CONFIG_HOME");
}

// Only the desktop program reads the file: a runner with a file that
// takes Left Alt off the jump still plays a kept replay to its end.
TEST_F(SettingsTest, TheRunnerNeverReadsIt)
{
    const std::string home = test_temp_dir();
    mkdir((home + "/voreva-pellu").c_str(), 0700);
    const std::string text = "jump = x\nstart = return\n";
    test_write_file(home + "/voreva-pellu/settings", std::vector<uint8_t>(text.begin(), text.end()));
    const std::string replay = std::string(SOURCE_DIR) + "/tests/replays/level1.vps";
    const std::string head = test_text_of(replay);
    const size_t at = head.find("# expect: ");
    ASSERT_NE(at, std::string::npos);
    const std::string expect = head.substr(at + 10, head.find('\n', at) - at - 10);
    const TestRun run = test_run("XDG_CONFIG_HOME='" + home + "' HOME='" + home + "' " + VP_RUN + " --data " +
                                 DATA_DIR + " --level 1 --seed 1 --frames 1075 --script " + replay);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(expect), std::string::npos) << run.out;
}

} // namespace
