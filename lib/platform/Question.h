#pragma once
// What a modal question asks and what its answer is. Every question of the program (message
// boxes, the program's button-list box, input box, file, folder, colour and printer dialogs,
// pick lists) travels as a Question through the QuestionSeam.
#include <QList>
#include <QString>
#include <QStringList>

namespace telvar {

// Message box styles: one button set, plus an icon and a default button.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// Message box answers.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

struct Question {
    enum class Kind { Message, Buttons, Input, OpenFile, SaveFile, Folder, Colour, Printer, Pick };

    Kind kind = Kind::Message;
    QString title;
    QString text;  // message, prompt or dialog caption

    int style = vbOKOnly;  // Message
    int closeAfterSeconds = 0;  // Message: the box closes itself (as answered OK) after that time

    // Buttons: the captions text as the caller gave it, its captions, default and cancel
    // positions (0-based), button width in twips (0 = 1500) and the SQL text the logo shows.
    QString buttonsText;
    QStringList labels;
    int defaultIndex = 0;
    int cancelIndex = 0;
    int buttonWidth = 0;
    QString sql;

    // The window a GUI answerer shows for this question when one was installed under this name
    // (QuestionSeam::installWindow); empty or not installed: the answerer's own dialog.
    QString window;

    QString defaultText;  // Input: default answer; SaveFile: proposed name; Printer: current printer
    QString filter;       // OpenFile, SaveFile: descriptions and patterns joined by "|"
    int filterIndex = 1;  // SaveFile: the filter chosen first, from 1
    QString folder;       // OpenFile, SaveFile, Folder: where the dialog starts
    int initialColour = 0;  // Colour: red in the low byte
    bool fullColour = false;
    QList<QStringList> rows;  // Pick: one entry per row, one text per column
    QList<int> widths;        // Pick: column widths in twips

    // Message: the button set's answers, in the order the box shows them.
    static QList<int> answersOf(int style);
    // The message box's button captions (Aceptar, Cancelar, Anular, Reintentar, Omitir, Sí, No).
    static QString captionOf(int answer);
    // Captions of a button-list text: split at ";" into at most seven parts (the seventh keeps
    // the rest), blanks kept, the list ending at the first empty part.
    static QStringList splitButtons(const QString& buttonsText);

    // Whether an answer is one this question can get.
    bool accepts(int code) const;
    // One line for logs and failure reports.
    QString describe() const;
    static QString kindName(Kind kind);
};

struct Answer {
    // Message: vbOK...; Buttons: the position pressed; Pick: the row from 0 (-1 none);
    // Colour: the colour (-1 cancelled); SaveFile: the filter chosen, from 1 (0: the one asked).
    int code = 0;
    QString text;  // Input, OpenFile, SaveFile, Folder, Printer
    bool cancelled = false;
};

} // namespace telvar
