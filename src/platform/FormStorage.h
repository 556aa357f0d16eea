#pragma once
// Form storage: keeps a window's placement and chosen properties between runs.
//
// An AppStorage is a file of named values in groups, one group per window: the XML file
// store (root element, one element per group, one element per value) and the INI file
// store (one section per group). A FormStorage ties one window to a store: it applies the
// stored values when the window is first shown, takes them from the window when it
// closes (or is destroyed without having been saved), and the store writes its file when
// it is destroyed, whole or not at all.

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

class AppStorage {
public:
    explicit AppStorage(QString fileName);
    // Each concrete store writes its file on destruction when values changed.
    virtual ~AppStorage();
    AppStorage(const AppStorage&) = delete;
    AppStorage& operator=(const AppStorage&) = delete;

    QString FileName() const { return fileName_; }

    // Words read as true and false, compared without regard to case.
    QStringList BooleanStringTrueValues{QStringLiteral("TRUE"), QStringLiteral("YES"), QStringLiteral("Y")};
    QStringList BooleanStringFalseValues{QStringLiteral("FALSE"), QStringLiteral("NO"), QStringLiteral("N")};
    // Replaces each character that a name may not hold.
    QChar InvalidCharReplacement = QLatin1Char('_');

    bool ValueStored(const QString& group, const QString& name);
    QString ReadString(const QString& group, const QString& name, const QString& fallback);
    void WriteString(const QString& group, const QString& name, const QString& value);
    int ReadInteger(const QString& group, const QString& name, int fallback);
    void WriteInteger(const QString& group, const QString& name, int value);
    bool ReadBoolean(const QString& group, const QString& name, bool fallback);
    void WriteBoolean(const QString& group, const QString& name, bool value);

    // Writes the file now, whole or not at all; a failure is silent and leaves the old
    // file as it was. Returns whether the file was written.
    bool Flush();

protected:
    using Group = QList<QPair<QString, QString>>;
    using Groups = QList<QPair<QString, Group>>;
    // Reads the file's groups; false (and nothing) for a file that is missing or corrupt.
    virtual bool Parse(const QByteArray& bytes, Groups& groups) const = 0;
    virtual QByteArray Serialize(const Groups& groups) const = 0;
    // Whether c may stand at position `index` of a name.
    virtual bool ValidNameChar(QChar c, int index) const = 0;
    // How group and value names are matched.
    virtual Qt::CaseSensitivity NameCaseSensitivity() const { return Qt::CaseSensitive; }

private:
    QString cleanName(const QString& name) const;
    bool sameName(const QString& a, const QString& b) const;
    void load();
    const QString* find(const QString& group, const QString& name);

    QString fileName_;
    Groups groups_;
    bool loaded_ = false;
    bool dirty_ = false;
};

// The XML file store: <RootNodeName><group><name>value</name>...</group>...</RootNodeName>.
class AppXMLFileStorage : public AppStorage {
public:
    AppXMLFileStorage(QString fileName, QString rootNodeName);
    ~AppXMLFileStorage() override;

protected:
    bool Parse(const QByteArray& bytes, Groups& groups) const override;
    QByteArray Serialize(const Groups& groups) const override;
    bool ValidNameChar(QChar c, int index) const override;

private:
    QString rootNodeName_;
};

// The INI file store: [group] sections of name=value lines, UTF-8. Read as INI files are:
// blanks around section names, names and values do not count, section and value names
// match without regard to case, and lines starting with ';' or '#' are comments. Comments
// and lines that are no values are kept as they were when the file is written again; a
// file is never unreadable as a whole.
class AppIniFileStorage : public AppStorage {
public:
    explicit AppIniFileStorage(QString fileName);
    ~AppIniFileStorage() override;

protected:
    bool Parse(const QByteArray& bytes, Groups& groups) const override;
    QByteArray Serialize(const Groups& groups) const override;
    bool ValidNameChar(QChar c, int index) const override;
    Qt::CaseSensitivity NameCaseSensitivity() const override;
};

// What of a window's placement is kept.
struct FormPlacement {
    bool state = true;     // normal, maximised or minimised
    bool size = true;
    bool location = true;
};

class FormStorage : public QObject {
    Q_OBJECT
public:
    // `storedProps` are "component.Property" texts: Text, ItemIndex, Checked, Value and
    // Visible are understood. The group is the window's object name. `minTrackSize` is
    // the smallest outer size the operator can give the window (empty: none).
    FormStorage(QWidget* form, AppStorage* storage, QStringList storedProps,
                FormPlacement placement, QSize minTrackSize = {});
    ~FormStorage() override;

    // Applies the stored values to the window (done at its first showing).
    void RestoreFormPlacement();
    // Takes the values from the window into the store (done when it closes).
    void SaveFormPlacement();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString group() const;
    void applyMinTrackSize();

    QPointer<QWidget> form_;
    AppStorage* storage_;
    QStringList storedProps_;
    FormPlacement placement_;
    QSize minTrackSize_;
    // The frame the window manager drew around the window when last seen in its normal state.
    QMargins normalFrame_;
    bool restored_ = false;
    bool savedSinceShown_ = false;
};
