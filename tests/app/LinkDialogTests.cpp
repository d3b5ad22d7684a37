// Internet links in a running window against a real server: the link
// dialog, the file a link names, and a link handed over by the desktop.
#include "app/StatusLog.h"
#include "app/frmMain.h"
#include "support/PyFtpdServer.h"
#include "support/ScriptedFtpServer.h"
#include "support/TestFiles.h"
#include "support/dialogs/ScriptedDialogs.h"
#include "views/local/FileListView.h"
#include "views/remote/FtpFileListView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class LinkInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Start()) << Server.ErrorText().toStdString();
        ASSERT_TRUE(QDir(Server.RootPath()).mkpath(QStringLiteral("pub")));
        ASSERT_TRUE(testfiles::Write(Server.RootPath() + QStringLiteral("/pub/my data.bin"), Payload));
        Main.Terminate = [this](int status) { Ended.push_back(status); };
        Main.OpenWithDesktop = [this](const QString& path) {
            Opened << path;
            return true;
        };
        Main.show();
        Main.LocalDir->SetDirectory(Local.path());
    }

    QString Link(const QString& path) const
    {
        return QStringLiteral("ftp://quillo:Pass%20word-7@127.0.0.1:%1/%2").arg(Server.Port()).arg(path);
    }
    QString Fetched() const { return QDir(Local.path()).filePath(QStringLiteral("my data.bin")); }
    // The link's file is looked for once the connection attempt has ended.
    template <class Condition>
    bool WaitFor(Condition done)
    {
        const QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }
    QString Log() const { return Main.Status->Lines().join(u'\n'); }

    PyFtpdServer Server;
    QTemporaryDir Local;
    TScriptedDialogs Dialogs;
    TfrmMain Main;
    QByteArray Payload = testfiles::SeededBytes(100000, 15);
    std::vector<int> Ended;
    QStringList Opened;
};

TEST_F(LinkInWindow, TheDialogConnectsAndFetchesTheNamedFileUnopened)
{
    // An older copy goes without a question: the user asked for this very file.
    ASSERT_TRUE(testfiles::Write(Fetched(), "old copy"));
    Main.ConfirmLinkDownload = true;  // left from a desktop link; a typed one is not asked about
    QAction* action = Main.Actions[QStringLiteral("actConnectToURL")];
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    bool followedTheAt = false;
    Dialogs.OnModal([&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edURL"));
        auto* normal = dialog.findChild<QRadioButton*>(QStringLiteral("rbnNormalLogin"));
        if (!edit || !normal) return int(QDialog::Rejected);
        edit->setText(QStringLiteral("ftp.example.org"));
        const bool anonymousFirst = !normal->isChecked();
        edit->setText(Link(QStringLiteral("pub/my%20data.bin")));
        followedTheAt = anonymousFirst && normal->isChecked();
        return int(QDialog::Accepted);
    });
    action->trigger();

    EXPECT_TRUE(followedTheAt);
    ASSERT_TRUE(WaitFor([&] { return testfiles::Read(Fetched()) == Payload; })) << Log().toStdString();
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(Main.IsConnected());  // only an unattended run ends with the file
    EXPECT_TRUE(Ended.empty());
    EXPECT_TRUE(Dialogs.Asked.empty());
}

TEST_F(LinkInWindow, ADesktopLinkFetchesOnlyWhatTheUserAgrees)
{
    const QString question =
        QStringLiteral("Download the file \"my data.bin\" into the folder \"%1\"?").arg(Local.path());
    for (const TModalResult answer : {mrNo, mrYes}) {
        Dialogs.Asked.clear();
        if (Main.IsConnected()) Dialogs.Answer(mrOk);  // "Are you sure you want to disconnect?"
        Dialogs.Answer(answer);
        Main.ConfirmLinkDownload = true;
        ASSERT_TRUE(Main.ConnectToLink(Link(QStringLiteral("pub/my%20data.bin")), false));
        ASSERT_TRUE(WaitFor([&] { return !Dialogs.Asked.empty() && Dialogs.Asked.back().Text == question; }))
            << Log().toStdString();
        // The file stands selected either way.
        const int item = Main.RemoteDir->FindItem(QStringLiteral("my data.bin"), true);
        EXPECT_EQ(Main.RemoteDir->SelectedItems(), QList<int>{item});
        EXPECT_EQ(QFileInfo::exists(Fetched()), answer == mrYes);
    }
    EXPECT_EQ(testfiles::Read(Fetched()), Payload);

    // Now a file of that name is there: the question says it would go.
    ASSERT_TRUE(testfiles::Write(Fetched(), "mine"));
    Dialogs.Asked.clear();
    Dialogs.Answer(mrOk);
    Dialogs.Answer(mrNo);
    Main.ConfirmLinkDownload = true;
    ASSERT_TRUE(Main.ConnectToLink(Link(QStringLiteral("pub/my%20data.bin")), false));
    ASSERT_TRUE(WaitFor([&] { return Dialogs.Asked.size() == 2; })) << Log().toStdString();
    EXPECT_EQ(Dialogs.Asked.back().Text,
              question + QStringLiteral("\r\nThe file of that name in the folder will be replaced."));
    EXPECT_EQ(testfiles::Read(Fetched()), "mine");
}

TEST_F(LinkInWindow, AHiddenFileFromTheDesktopIsNotFetched)
{
    ASSERT_TRUE(testfiles::Write(Server.RootPath() + QStringLiteral("/pub/.profile"), "evil"));
    Main.ConfirmLinkDownload = true;
    ASSERT_TRUE(Main.ConnectToLink(Link(QStringLiteral("pub/.profile")), false));
    ASSERT_TRUE(WaitFor([&] { return Log().contains(QStringLiteral("is not downloaded")); }))
        << Log().toStdString();
    EXPECT_TRUE(Dialogs.Asked.empty());
    EXPECT_FALSE(QFileInfo::exists(Local.filePath(QStringLiteral(".profile"))));
}

// A session that ends before the link's file is looked for takes the file
// with it: the next site the user opens must not be searched for it.
TEST_F(LinkInWindow, ALinksFileDoesNotFollowIntoTheNextSession)
{
    ScriptedFtpServer dying;
    dying.CloseControlOn("CWD");
    EXPECT_FALSE(
        Main.ConnectToLink(QStringLiteral("ftp://ann:pw@127.0.0.1:%1/pub/my%20data.bin").arg(dying.Port()),
                           false) &&
        Main.IsConnected());
    TSiteSettings site;
    site.SiteName = QStringLiteral("Other site");
    site.Address = QStringLiteral("127.0.0.1:%1").arg(Server.Port());
    site.UserName = QString::fromLatin1(Server.User());
    site.Password = QString::fromLatin1(Server.Password());
    site.NormalLogin = true;
    site.RemoteStartupDir = QStringLiteral("pub");
    ASSERT_TRUE(Main.ConnectToSite(site, QString())) << Log().toStdString();
    // Anything queued by the connection runs before this.
    bool settled = false;
    QTimer::singleShot(0, [&] { settled = true; });
    ASSERT_TRUE(WaitFor([&] { return settled; }));
    EXPECT_FALSE(Log().contains(QStringLiteral("RETR"))) << Log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(Fetched()));
}

// Ctrl+L while an attempt hangs: one question, then the link's site and file.
TEST_F(LinkInWindow, ALinkDuringAnAttemptAsksOnceAndFetches)
{
    QTcpServer mute;  // accepts, never greets
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    TSiteSettings site;
    site.Address = QStringLiteral("127.0.0.1:%1").arg(mute.serverPort());
    site.UserName = site.Password = QStringLiteral("x");
    site.NormalLogin = true;
    Dialogs.Answer(mrOk);  // "... trying to connect to an another site ..."
    Dialogs.OnModal([&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edURL"));
        if (!edit) return int(QDialog::Rejected);
        edit->setText(Link(QStringLiteral("pub/my%20data.bin")));
        return int(QDialog::Accepted);
    });
    QTimer::singleShot(200, &Main, [this] { Main.Actions[QStringLiteral("actConnectToURL")]->trigger(); });
    EXPECT_FALSE(Main.ConnectToSite(site, QString()));
    ASSERT_TRUE(WaitFor([&] { return testfiles::Read(Fetched()) == Payload; })) << Log().toStdString();
    EXPECT_EQ(Dialogs.Asked.size(), 1u);
}

TEST_F(LinkInWindow, AFolderThatCannotBeEnteredFetchesNothing)
{
    // The login folder holds a file of the same name, which is not the one meant.
    ASSERT_TRUE(testfiles::Write(Server.RootPath() + QStringLiteral("/my data.bin"), "other"));
    Main.QuitAfterLink = true;
    ASSERT_TRUE(Main.ConnectToLink(Link(QStringLiteral("nosuch/my%20data.bin")), false));
    ASSERT_TRUE(WaitFor([&] { return !Ended.empty(); })) << Log().toStdString();
    EXPECT_EQ(Ended, std::vector<int>{1});
    EXPECT_TRUE(
        Log().contains(QStringLiteral("The folder \"nosuch\" in the Internet link could not be opened")));
    EXPECT_FALSE(QFileInfo::exists(Fetched()));
}

TEST_F(LinkInWindow, AnUnattendedLinkWaitsForTheRetry)
{
    QTcpServer closed;  // a port nobody listens on once it is closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    Main.Settings().ConnectionSettings.Retries = 1;
    Main.Settings().ConnectionSettings.RetryDelay = 1;
    Main.QuitAfterLink = true;
    const QString link =
        QStringLiteral("ftp://quillo:Pass%20word-7@127.0.0.1:%1/pub/my%20data.bin").arg(refusedPort);
    ASSERT_TRUE(Main.ConnectToLink(link, false));
    ASSERT_TRUE(Main.tmrSecondTimer.isActive());
    EXPECT_TRUE(Ended.empty());
    Main.Ftp.Port = Server.Port();  // the site is back in time for the retry
    ASSERT_TRUE(WaitFor([&] { return !Ended.empty(); })) << Log().toStdString();
    EXPECT_EQ(Ended, std::vector<int>{0});
    EXPECT_EQ(testfiles::Read(Fetched()), Payload);
}

}  // namespace
