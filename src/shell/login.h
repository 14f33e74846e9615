#pragma once

#include "procedurewindow.h"

#include <QPixmap>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

// `Login`: the person and the password asked right after the frame opens. The list of people is
// the address book in the order of ADR:KeyNazev; choosing one reads that person's ADR_DAT record
// again. Whichever way the window closes ("&OK", "Storno" or its close box), the typed password
// `HESLO` is checked against ADR:PASS of the chosen person: equal, the window closes and the
// frame goes on; different, "Nespravne heslo!!!" is shown and the program ends with exit code 0,
// writing nothing.
//
// The stored password is a salted hash (PasswordHash): the typed one is hashed with its salt.
// A password still stored in clear is compared as a text, and replaced by its hash as the
// person enters. The list's column "pass" shows nothing of anybody's password.
//
// When the address book was read without error and holds nobody, the check compares with a
// blank password (so a new installation can be entered and its first person created). When it
// holds people and none was chosen, or when it could not be read, the check fails.
class Login : public ProcedureWindow
{
    Q_OBJECT

public:
    explicit Login(DataContext &context, QWidget *parent = nullptr);
    ~Login() override;

    // What ends the program after a wrong password (std::exit by default). Tests put a hook here.
    using ProgramEnd = std::function<void(int exitCode)>;
    static void setProgramEnd(ProgramEnd end);

    // The check as it stands now, without ending anything.
    bool passwordAccepted() const;

    QComboBox *personList() const { return m_people; }
    QLineEdit *passwordEntry() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *stornoButton() const { return m_storno; }

protected:
    void openTables() override;
    void closeTables() override;
    bool canClose() override;

private:
    void fillPeople();
    void choosePerson(int index);
    void closeWith(Response response);
    bool check();
    void hashClearPassword();
    void rememberOperator();
    void refuse();

    QComboBox *m_people = nullptr;
    QStandardItemModel *m_model = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_picture = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_storno = nullptr;
    bool m_bookRead = false;     // the address book was read without error
    bool m_personRead = false;   // a chosen person's record is the current ADR_DAT record
    bool m_refusing = false;
};
