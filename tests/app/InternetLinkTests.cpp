// Internet links read into a site record and the name of the file they name.
#include "app/InternetLink.h"
#include "sites/SiteSettings.h"

#include <gtest/gtest.h>

namespace {

struct TLinkCase {
    const char* Link;
    bool Valid;
    bool Normal = false;
    const char* User = "";
    const char* Password = "";
    const char* Address = "";
    const char* Directory = "";
    const char* File = "";
    TSiteEncryption Encryption = enExplicitIfAvailable;
};

const TLinkCase LinkCases[] = {
    // A host alone: anonymous, no folder, no file.
    {"ftp://ftp.example.org", true, false, "", "", "ftp.example.org"},
    {"ftp.example.org", true, false, "", "", "ftp.example.org"},
    {"FTP://ftp.example.org/", true, false, "", "", "ftp.example.org"},
    // A user without ":" wants a password asked.
    {"ftp://ann@ftp.example.org/pub", true, true, "ann", "", "ftp.example.org", "pub"},
    {"ann:secret@ftp.example.org", true, true, "ann", "secret", "ftp.example.org"},
    // One "@" inside the login stays whole when a "/" follows the host...
    {"ftp://ann:p@ss@ftp.example.org/pub", true, true, "ann", "p@ss", "ftp.example.org", "pub"},
    {"ftp://ann@home.net:pw@ftp.example.org/", true, true, "ann@home.net", "pw", "ftp.example.org"},
    // ...and without a "/" the first "@" separates: "ss@ftp.example.org" is
    // no host, nor is anything with a blank or a control character.
    {"ftp://ann:p@ss@ftp.example.org", false},
    {"ftp://ftp.exa mple.org/", false},
    {"ftp://ftp.example.org\r\nDELE x/", false},
    // An "@" in the path is part of a name, never a login before another host.
    {"ftp://ftp.example.org/pub/file@v2.tar.gz", true, false, "", "", "ftp.example.org", "pub",
     "file@v2.tar.gz"},
    {"ftp://trusted.example.org/pub/x@evil.example.net/a.zip", true, false, "", "", "trusted.example.org",
     "pub/x@evil.example.net", "a.zip"},
    // A last name with a "." is a file; one ending in "/" or without "." is a folder.
    {"ftp://ftp.example.org/pub/file.zip", true, false, "", "", "ftp.example.org", "pub", "file.zip"},
    {"ftp://ftp.example.org/a/b/README", true, false, "", "", "ftp.example.org", "a/b/README"},
    {"ftp://ftp.example.org/pub/tool-1.2/", true, false, "", "", "ftp.example.org", "pub/tool-1.2/"},
    {"ftp://ftp.example.org/pub/tool-1.2", true, false, "", "", "ftp.example.org", "pub", "tool-1.2"},
    {"ftp://ftp.example.org/v1.0/notes", true, false, "", "", "ftp.example.org", "v1.0/notes"},
    // Ports: honoured in the address, none means the default port.
    {"ftp://ftp.example.org:2121/dir/file.zip", true, false, "", "", "ftp.example.org:2121", "dir",
     "file.zip"},
    {"ftp://ftp.example.org:/dir", true, false, "", "", "ftp.example.org", "dir"},
    {"ftp://ftp.example.org:0", false},
    {"ftp://ftp.example.org:70000", false},
    {"ftp://ftp.example.org:21x", false},
    // Hosts: a bare machine name is refused, a dotted IPv4 address is not.
    {"ftp://fileserver/pub", false},
    {"ftp://127.0.0.1:2121/x.bin", true, false, "", "", "127.0.0.1:2121", "", "x.bin"},
    {"ftp://ann@/pub", false},
    // An IPv6 address goes in brackets, with or without a port.
    {"ftp://[::1]:2121/x.bin", true, false, "", "", "[::1]:2121", "", "x.bin"},
    {"ftp://[2001:db8::7]/pub/", true, false, "", "", "[2001:db8::7]", "pub/"},
    {"ftp://[ftp.example.org]/", false},
    {"ftp://[::1/", false},
    {"ftp://[::1]x/", false},
    {"ftp://[fe80::1%25eth0]/", false},
    {"ftp://ftp.example.org\u00a0x/", false},
    // A right-to-left mark or a line separator would rearrange the question.
    {"ftp://ftp.example.org/pub/%E2%80%AEtxt.exe", false},
    {"ftp://ftp.example.org/pub/a%E2%80%A8b.txt", false},
    {"", false},
    // Escapes are decoded in the user, the password and the path.
    {"ftp://my%20self:a%40b%3Ac@ftp.example.org/my%20dir/my%20notes.txt", true, true, "my self", "a@b:c",
     "ftp.example.org", "my dir", "my notes.txt"},
    {"ftp://ftp.example.org/%C3%A4pfel/%E2%82%AC.txt", true, false, "", "", "ftp.example.org", "\xc3\xa4pfel",
     "\xe2\x82\xac.txt"},
    {"ftp://ann:100%@ftp.example.org/", true, true, "ann", "100%", "ftp.example.org"},
    // An escaped "/" would make two names of one; "." and ".." climb.
    {"ftp://ftp.example.org/pub/a%2Fb.txt", false},
    {"ftp://ftp.example.org/pub/../x.txt", false},
    // A decoded line break would put a second command on the wire.
    {"ftp://ann%0D%0ADELE%20x@ftp.example.org/", false},
    {"ftp://ftp.example.org/a%00b/", false},
    // The scheme names the encryption; without a port none is added, not
    // even for implicit TLS, whose port is the connection's business.
    {"ftps://ann:pw@ftp.example.org/pub/a.zip", true, true, "ann", "pw", "ftp.example.org", "pub", "a.zip",
     enImplicit},
    {"FTPS://ftp.example.org:2990/", true, false, "", "", "ftp.example.org:2990", "", "", enImplicit},
    {"ftpes://ftp.example.org", true, false, "", "", "ftp.example.org", "", "", enRequireExplicit},
    {"FtPeS://[::1]:21/pub/", true, false, "", "", "[::1]:21", "pub/", "", enRequireExplicit},
    // Other schemes are other protocols: never an FTP login in clear text.
    {"sftp://ann:pw@ftp.example.org/", false},
    {"ftpx://ftp.example.org/", false},
    {"ftpss://ftp.example.org/", false},
    {"ftps:/ftp.example.org/", false},
    {"://ftp.example.org", false},
};

class ParseLinkTest : public testing::TestWithParam<TLinkCase> {};

TEST_P(ParseLinkTest, FillsTheRecordOrRefuses)
{
    const TLinkCase& c = GetParam();
    TSiteSettings site;
    site.Comments = QStringLiteral("left from before");
    site.Encryption = enPlainOnly;  // replaced too
    QString file = QStringLiteral("stale");
    const bool valid = ParseLink(QString::fromUtf8(c.Link), site, file);
    ASSERT_EQ(valid, c.Valid);
    if (!valid) return;
    EXPECT_EQ(site.NormalLogin, c.Normal);
    EXPECT_EQ(site.UserName, QString::fromUtf8(c.User));
    EXPECT_EQ(site.Password, QString::fromUtf8(c.Password));
    EXPECT_EQ(site.Address, QString::fromUtf8(c.Address));
    // The site is named after the host, without the port.
    const QString address = QString::fromUtf8(c.Address);
    const qsizetype portColon = address.lastIndexOf(u':');
    const bool hasPort = address.startsWith(u'[') ? address.contains(QStringLiteral("]:")) : portColon >= 0;
    EXPECT_EQ(site.SiteName, hasPort ? address.left(portColon) : address);
    EXPECT_EQ(site.RemoteStartupDir, QString::fromUtf8(c.Directory));
    EXPECT_EQ(file, QString::fromUtf8(c.File));
    EXPECT_EQ(site.Encryption, c.Encryption);
    EXPECT_TRUE(site.Comments.isEmpty());  // a new record, nothing kept
}

INSTANTIATE_TEST_SUITE_P(Links, ParseLinkTest, testing::ValuesIn(LinkCases),
                         [](const testing::TestParamInfo<TLinkCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace
