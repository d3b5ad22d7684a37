#include "ftpbench/FtpBench.h"

#include "ftpbench/BenchTls.h"
#include "ftpbench/BenchUrl.h"

namespace {

// The same set-up as the main window's client, so the driver measures what
// the program does.
constexpr qint32 TimeOutMs = 30000;
constexpr qint32 ProtocolLevel = 2;

QByteArray EntryLine(const TFTPDirectoryList& list, qsizetype i)
{
    return list.AttributeList.at(i) + '\t' + list.SizeList.at(i) + '\t' + list.DateList.at(i) + '\t' +
           list.NameList.at(i) + '\n';
}

}  // namespace

TFtpBench::TFtpBench(std::FILE* out, bool verbose) : Out(out)
{
    Ftp.TimeOut = TimeOutMs;
    Ftp.SetReportLevel(ProtocolLevel);
    Ftp.Vendor = vnNotDetected;
    // A closed control connection must end whatever wait is running.
    Ftp.OnDisconnect = [this](QObject*) { Ftp.Cancel(); };
    if (verbose)
        Ftp.OnStatus = [](QObject*, const QString& text) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        };
}

QString TFtpBench::UsageText()
{
    return QStringLiteral(
        "usage: ftpbench [OPTIONS] get URL DEST\n"
        "       ftpbench [OPTIONS] put SRC URL\n"
        "       ftpbench [OPTIONS] list URL [--entries]\n"
        "       ftpbench [OPTIONS] mirror-get URL DIR\n"
        "       ftpbench [OPTIONS] mirror-put DIR URL\n"
        "       ftpbench [OPTIONS] app-get URL FILE\n"
        "OPTIONS: -v (status texts on stderr), --active|--passive, --tls=explicit|implicit\n"
        "         (FTP over TLS, trusting any certificate)\n"
        "URL: ftp://user:password@host:port/path; the data connection is active unless --passive;\n"
        "     --tls=implicit needs the port in the URL");
}

void TFtpBench::Run(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    const qsizetype count = arguments.size();
    if (command == QLatin1String("get") && count == 3)
        Get(TBenchUrl::Parse(arguments[1]), arguments[2]);
    else if (command == QLatin1String("put") && count == 3)
        Put(arguments[1], TBenchUrl::Parse(arguments[2]));
    else if (command == QLatin1String("list") && count == 2)
        List(TBenchUrl::Parse(arguments[1]), false);
    else if (command == QLatin1String("list") && count == 3 && arguments[2] == QLatin1String("--entries"))
        List(TBenchUrl::Parse(arguments[1]), true);
    else
        throw EUsage(UsageText());
}

void TFtpBench::Get(const TBenchUrl& url, const QString& localPath)
{
    if (url.FileName().isEmpty()) throw EUsage(QStringLiteral("get: the address names no file"));
    Open(url);
    EnterFolder(url.Directory());
    Ftp.RetrieveFile(url.FileName(), localPath);
    // After a download the client's total is the byte count that arrived.
    std::fprintf(Out, "%lld\n", static_cast<long long>(Ftp.TotalBytes()));
    Close();
}

void TFtpBench::Put(const QString& localPath, const TBenchUrl& url)
{
    if (url.FileName().isEmpty()) throw EUsage(QStringLiteral("put: the address names no file"));
    Open(url);
    EnterFolder(url.Directory());
    Ftp.StoreFile(localPath, url.FileName());
    std::fprintf(Out, "%lld\n", static_cast<long long>(Ftp.TotalBytes()));
    Close();
}

void TFtpBench::List(const TBenchUrl& url, bool entries)
{
    Open(url);
    EnterFolder(url.FileName().isEmpty() ? url.Directory() : url.Path);
    Ftp.ParseList = true;
    Ftp.ListDirectory();
    if (entries)
        PrintEntries();
    else
        std::fprintf(Out, "%lld\n", static_cast<long long>(Ftp.DirectoryList()->NameList.size()));
    Close();
}

void TFtpBench::Open(const TBenchUrl& url)
{
    Ftp.Host = url.Host;
    Ftp.Port = url.Port;
    Ftp.UserID = url.User;
    Ftp.Password = url.Password;
    Ftp.Connect();
    Ftp.SetTransferType(2);
}

void TFtpBench::EnterFolder(const QByteArray& folder)
{
    if (folder != "/") Ftp.ChangeDirectory(folder);
}

void TFtpBench::PrintEntries()
{
    const TFTPDirectoryList& list = *Ftp.DirectoryList();
    for (qsizetype i = 0; i < list.NameList.size(); ++i) {
        const QByteArray line = EntryLine(list, i);
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), Out);
    }
}

void TFtpBench::Close()
{
    // The transfer is what counts; a server that drops the connection at
    // "QUIT" does not make it fail.
    try {
        Ftp.Disconnect();
    } catch (const Exception&) {}
}

void TFtpBench::SetTls(TFtpEncryption encryption)
{
    UseBenchTls(Ftp, encryption);
}
