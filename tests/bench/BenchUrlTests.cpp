// The driver's address parsing: what reaches the FTP client as bytes.
#include "ftpbench/BenchUrl.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* Text;
    const char* User;
    QByteArray Password;
    quint16 Port;
    QByteArray Path;
    QByteArray Directory;
    QByteArray FileName;
};

class BenchUrlParse : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BenchUrlParse, SplitsAndDecodes)
{
    const UrlCase& c = GetParam();
    const TBenchUrl url = TBenchUrl::Parse(QString::fromLatin1(c.Text));
    EXPECT_EQ(url.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(url.User, QByteArray(c.User));
    EXPECT_EQ(url.Password, c.Password);
    EXPECT_EQ(url.Port, c.Port);
    EXPECT_EQ(url.Path, c.Path);
    EXPECT_EQ(url.Directory(), c.Directory);
    EXPECT_EQ(url.FileName(), c.FileName);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, BenchUrlParse,
    ::testing::Values(UrlCase{"ftp://quillo:Pass%20word-7@127.0.0.1:2121/sub%20dir/a%20b.bin", "quillo",
                              "Pass word-7", 2121, "/sub dir/a b.bin", "/sub dir", "a b.bin"},
                      // No user: an anonymous login; no port: the standard one.
                      UrlCase{"ftp://127.0.0.1/", "anonymous", "", 21, "/", "/", ""},
                      UrlCase{"ftp://127.0.0.1", "anonymous", "", 21, "/", "/", ""},
                      // A folder address for a listing.
                      UrlCase{"ftp://u:p@127.0.0.1:21/many/", "u", "p", 21, "/many/", "/many", ""},
                      UrlCase{"ftp://u:p@127.0.0.1/top.bin", "u", "p", 21, "/top.bin", "/", "top.bin"},
                      // Reserved characters in the password, bytes that are not UTF-8 in the name.
                      UrlCase{"ftp://u%40x:p%3Aq%2F@127.0.0.1/d/%E9t%E9%FF", "u@x", "p:q/", 21,
                              "/d/\xe9t\xe9\xff", "/d", "\xe9t\xe9\xff"}));

TEST(BenchUrl, RefusesAddressesThatNameNoFtpServer)
{
    for (const char* text : {"http://127.0.0.1/file", "ftp:///file", "127.0.0.1/file", ""})
        EXPECT_THROW(TBenchUrl::Parse(QString::fromLatin1(text)), Exception) << text;
}

}  // namespace
