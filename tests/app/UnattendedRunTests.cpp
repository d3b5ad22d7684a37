// The program run from the command line with a link, "-n -q -LOG", as a
// child process against a real server: it must fetch the file, leave its log
// and end with a status a script can trust.
#include "support/PyFtpdServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int ExitCode = -1;
    bool Finished = false;
    QString Errors;
};

class UnattendedRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Start()) << Server.ErrorText().toStdString();
        ASSERT_TRUE(QDir(Server.RootPath()).mkpath(QStringLiteral("pub")));
        Payload.resize(300 * 1024 + 17);
        QRandomGenerator generator(15);
        for (char& byte : Payload)
            byte = char(generator.bounded(256));
        QFile file(Server.RootPath() + QStringLiteral("/pub/my data.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(Payload), Payload.size());
    }

    QString Link(const QString& path, quint16 port) const
    {
        return QStringLiteral("-URLftp://quillo:Pass%20word-7@127.0.0.1:%1/%2").arg(port).arg(path);
    }

    // Runs the program in Target, so the local pane starts there.
    TRun Run(const QString& link)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Home.filePath(QStringLiteral("data")));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(Target.path());
        program.start(QStringLiteral(QUILLOFTP_EXE),
                      {link, QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-LOG") + LogPath()});
        TRun run;
        run.Finished = program.waitForFinished(60000);
        if (!run.Finished) {
            program.kill();
            program.waitForFinished(5000);
        }
        run.ExitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        run.Errors = QString::fromUtf8(program.readAllStandardError());
        return run;
    }

    QString LogPath() const { return Home.filePath(QStringLiteral("run.log")); }
    QString LogText() const
    {
        QFile log(LogPath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    PyFtpdServer Server;
    QTemporaryDir Home, Target;
    QByteArray Payload;
};

TEST_F(UnattendedRunTest, FetchesTheFileWritesTheLogAndSucceeds)
{
    const TRun run = Run(Link(QStringLiteral("pub/my%20data.bin"), Server.Port()));
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    QFile fetched(Target.filePath(QStringLiteral("my data.bin")));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fetched.readAll() == Payload);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Disconnected")));
    // Only the file and nothing half-written beside it.
    EXPECT_EQ(QDir(Target.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(QDir(Home.path()).entryList({QStringLiteral("run.log*")}, QDir::Files | QDir::Hidden).size(),
              1);
}

TEST_F(UnattendedRunTest, FailuresEndWithAFailureStatusAndAReason)
{
    QTcpServer closed;  // a port nobody listens on once it is closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    const struct {
        QString Link;
        bool LogWritten;  // only a session that stood leaves a log
        const char* Reason;
    } cases[] = {
        {QStringLiteral("-URLftp://fileserver/pub/x.bin"), false, "Invalid Internet link"},
        {QStringLiteral("-URLsftp://127.0.0.1/pub/x.bin"), false, "Invalid Internet link"},
        {Link(QStringLiteral("pub/my%20data.bin"), refusedPort), false, "Could not connect"},
        {Link(QStringLiteral("pub/absent.bin"), Server.Port()), true, "could not be found"},
        // Nobody is there to answer a login prompt or to use a folder.
        {QStringLiteral("-URLftp://ann@127.0.0.1:%1/pub/x.bin").arg(Server.Port()), false,
         "lacks a user name"},
        {QStringLiteral("-URLftp://127.0.0.1:%1/pub/").arg(Server.Port()), false, "names no file"},
    };
    for (const auto& c : cases) {
        QFile::remove(LogPath());
        const TRun run = Run(c.Link);
        ASSERT_TRUE(run.Finished) << c.Link.toStdString();
        EXPECT_NE(run.ExitCode, 0) << c.Link.toStdString();
        EXPECT_TRUE(run.Errors.contains(QLatin1String(c.Reason))) << run.Errors.toStdString();
        EXPECT_EQ(QFile::exists(LogPath()), c.LogWritten) << c.Link.toStdString();
        if (c.LogWritten) {
            EXPECT_TRUE(LogText().contains(QLatin1String(c.Reason)));
        }
        EXPECT_TRUE(QDir(Target.path()).isEmpty()) << c.Link.toStdString();
    }
}

// Nobody is there to look at the certificate: the run ends naming the server
// and the reason, so its owner can trust it in a window and run again.
TEST_F(UnattendedRunTest, AnUntrustedCertificateEndsTheRunWithoutAQuestion)
{
    PyFtpdServer tls(PyFtpdSettings{.Tls = TTestTls::Explicit});
    ASSERT_TRUE(tls.Start()) << tls.ErrorText().toStdString();
    const TRun run = Run(Link(QStringLiteral("pub/x.bin"), tls.Port()));
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(
        QStringLiteral("quilloftp: the certificate of 127.0.0.1:%1 is not trusted (").arg(tls.Port())))
        << run.Errors.toStdString();
    EXPECT_TRUE(QDir(Target.path()).isEmpty());

    // A link that requires encryption, to a server that offers none.
    const TRun plain = Run(Link(QStringLiteral("pub/my data.bin"), Server.Port())
                               .replace(QStringLiteral("-URLftp://"), QStringLiteral("-URLftpes://")));
    ASSERT_TRUE(plain.Finished);
    EXPECT_EQ(plain.ExitCode, 1);
    EXPECT_TRUE(plain.Errors.contains(QStringLiteral("refused to encrypt the connection")))
        << plain.Errors.toStdString();
    EXPECT_TRUE(QDir(Target.path()).isEmpty());
}

}  // namespace
