// The man pages against the programs' own --help: every option a program lists is documented,
// and every option a page documents is one the program lists, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// "--name" and "-x" tokens, not the dashes inside words or numbers.
std::set<std::string> Options(const std::string& text) {
    static const std::regex option(
        R"((?:^|[^\w-])(--[a-z0-9][a-z0-9-]*[a-z0-9]|-[a-zA-Z])(?![\w-]))");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

// The page's text without its escapes: "\-" is a dash, "\fB" and the like change the font.
std::string PageText(const std::string& name) {
    std::ifstream in(std::string(VELTRANO_MAN_DIR) + "/" + name);
    std::string page{std::istreambuf_iterator<char>(in), {}};
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    page = std::regex_replace(page, std::regex(R"(\\&)"), "");
    // Macro lines (.TP, .BI ...) are not options.
    return std::regex_replace(page, std::regex(R"((^|\n)\.[A-Z]+)"), "$1");
}

struct Program {
    const char* Page;
    std::string Binary;
    std::vector<std::string> HelpCommands; // each prints a part of the program's help
};

TEST(ManPagesTest, EveryOptionOfTheHelpIsDocumentedAndNoOther) {
    const std::string cli = VELTRANO_CLI;
    std::vector<std::string> cliHelp = {cli + " --help"};
    for (const char* command : {"dump", "convert", "record", "station", "stats", "export", "report",
                                "ntrip", "skymap", "watch"})
        cliHelp.push_back(cli + " " + command + " --help");
    const Program programs[] = {
        {"veltrano.1", VELTRANO_GUI, {std::string(VELTRANO_GUI) + " --help"}},
        {"veltrano-cli.1", cli, cliHelp},
        {"veltrano-sim.1", VELTRANO_SIM, {std::string(VELTRANO_SIM) + " --help"}},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.Page);
        std::set<std::string> help;
        for (const std::string& command : p.HelpCommands) {
            const std::string text = Output(command);
            ASSERT_FALSE(text.empty()) << command;
            const std::set<std::string> found = Options(text);
            help.insert(found.begin(), found.end());
        }
        ASSERT_GT(help.size(), 1u);
        const std::string page = PageText(p.Page);
        ASSERT_FALSE(page.empty());
        const std::set<std::string> documented = Options(page);
        for (const std::string& option : help)
            EXPECT_TRUE(documented.count(option)) << option << " is in --help but not in the page";
        for (const std::string& option : documented)
            EXPECT_TRUE(help.count(option)) << option << " is in the page but not in --help";
    }
}

TEST(ManPagesTest, EveryProgramTellsItsVersion) {
    for (const std::string& binary :
         {std::string(VELTRANO_GUI), std::string(VELTRANO_CLI), std::string(VELTRANO_SIM)}) {
        const std::string out = Output(binary + " --version");
        EXPECT_NE(out.find(" " VELTRANO_VERSION "\n"), std::string::npos) << binary << ": " << out;
    }
    EXPECT_EQ(Output(std::string(VELTRANO_CLI) + " version"),
              "veltrano-cli " VELTRANO_VERSION "\n");
}

// The title line names the package version a page describes: a release that forgets a page
// fails here.
TEST(ManPagesTest, EveryPageNamesTheProgramsVersion) {
    for (const char* page : {"veltrano.1", "veltrano-cli.1", "veltrano-sim.1"}) {
        std::ifstream in(std::string(VELTRANO_MAN_DIR) + "/" + page);
        std::string title;
        std::getline(in, title);
        EXPECT_NE(title.find("\"veltrano " VELTRANO_VERSION "\""), std::string::npos)
            << page << ": " << title;
    }
}

} // namespace
