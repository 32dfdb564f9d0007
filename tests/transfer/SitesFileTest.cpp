// The sites list and the report of provisioning as files.
#include "cli/SitesFile.h"

#include <gtest/gtest.h>

using namespace kt;

namespace {

TEST(SitesFile, ParsesQuotesSeparatorsAndBadRows) {
    const cli::SitesList s = cli::parseSites("\xEF\xBB\xBFsite;Edit2;MaskEdit1\r\n"
                                             "\"A;1\";\"Say \"\"hi\"\"\";+361\r\n"
                                             "\r\n"
                                             ";;\n"
                                             "B;;+362\n"
                                             "C;only two\n");
    ASSERT_TRUE(s.error.isEmpty());
    EXPECT_EQ(s.settingNames, (QStringList{"Edit2", "MaskEdit1"}));
    ASSERT_EQ(s.rows.size(), 3);
    EXPECT_EQ(s.rows[0].site, "A;1");
    EXPECT_EQ(s.rows[0].assignments, (QStringList{"Edit2=Say \"hi\"", "MaskEdit1=+361"}));
    EXPECT_EQ(s.rows[1].assignments, (QStringList{"MaskEdit1=+362"})); // an empty cell keeps the template
    EXPECT_FALSE(s.rows[2].error.isEmpty());
    EXPECT_FALSE(cli::parseSites("site,Edit2,edit2\n").error.isEmpty());
    EXPECT_FALSE(cli::parseSites("").error.isEmpty());

    const QList<cli::ReportLine> lines{
        {1, "A, \"x\"", "/dev/pts/1", "72", "9.0", "861234567890123", "ok", "t1", "t2"},
        {2, "B", "", "", "", "", "Edit2: too long\nreally", "t3", "t3"}};
    const QList<cli::ReportLine> back = cli::parseReport(cli::reportBytes(lines));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].site, lines[0].site);
    EXPECT_EQ(back[0].imei, lines[0].imei);
    EXPECT_EQ(back[1].result, lines[1].result);
}

} // namespace
