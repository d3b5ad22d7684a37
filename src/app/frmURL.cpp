#include "app/frmURL.h"

#include "platform/MessageBoxes.h"
#include "sites/FormParts.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmURL::TfrmURL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmURL"));
    setWindowTitle(QStringLiteral("Internet link"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewNote(QStringLiteral("lblSyntax"), QStringLiteral("The syntax of the link:"), this));
    // The syntax and the example read as one line each; the notes wrap to their width.
    QLabel* syntax = NewNote(QStringLiteral("lblURLFrom"),
                             QStringLiteral("[ftp://][username[:password]@]site.address[/directory[/file]]"),
                             this, Maroon);
    syntax->setWordWrap(false);
    layout->addWidget(syntax);
    layout->addWidget(NewNote(QStringLiteral("lblOptional"),
                              QStringLiteral("Sections between brackets are optional."), this));
    QLabel* example =
        NewNote(QStringLiteral("lblExample"),
                QStringLiteral("ftp://ann:secret@ftp.example.org/pub/notes/readme.txt"), this, Navy);
    example->setWordWrap(false);
    layout->addWidget(example);
    layout->addWidget(
        NewNote(QStringLiteral("lblCommandLine"),
                QStringLiteral("Links can also be given on command line. Read more about links from "
                               "the help file."),
                this));
    edURL = NewEdit(QStringLiteral("edURL"), 0, this);
    layout->addWidget(NewLabel(QStringLiteral("lblURL"),
                               QStringLiteral("&Type the link or paste it from clipboard:"), edURL, this));
    layout->addWidget(edURL);
    rbnNormalLogin = new QRadioButton(QStringLiteral("&Normal login"), this);
    rbnNormalLogin->setObjectName(QStringLiteral("rbnNormalLogin"));
    rbnAnonymousLogin = new QRadioButton(QStringLiteral("&Anonymous login"), this);
    rbnAnonymousLogin->setObjectName(QStringLiteral("rbnAnonymousLogin"));
    rbnAnonymousLogin->setChecked(true);
    layout->addWidget(rbnNormalLogin);
    layout->addWidget(rbnAnonymousLogin);
    layout->addWidget(NewOkCancel(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(edURL, &QLineEdit::textChanged, this, &TfrmURL::edURLChange);
}

bool TfrmURL::AskForLink(QString& link, bool& normalLogin)
{
    edURL->clear();
    if (CenterForm) CenterForm(*this);
    if (ExecModal(*this) != QDialog::Accepted) return false;
    link = edURL->text();
    normalLogin = rbnNormalLogin->isChecked();
    return true;
}

void TfrmURL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edURL->setFocus();
}

void TfrmURL::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && ShowSyntaxHelp) {
        ShowSyntaxHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmURL::edURLChange(const QString& text)
{
    (text.contains(u'@') ? rbnNormalLogin : rbnAnonymousLogin)->setChecked(true);
}
