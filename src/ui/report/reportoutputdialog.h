#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pelu {

// "Output Options": where the report goes (the preview, a printer, or a PDF file and its name).
class ReportOutputDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Destination { Preview, Printer, File };

    // fileName: the PDF file proposed for file output.
    ReportOutputDialog(const QString &fileName, QWidget *parent = nullptr);

    Destination destination() const;
    QString fileName() const;

private:
    void chooseFile();
    void updateState();

    QRadioButton *m_preview = nullptr;
    QRadioButton *m_printer = nullptr;
    QRadioButton *m_file = nullptr;
    QGroupBox *m_fileBox = nullptr;
    QLineEdit *m_fileName = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace pelu
