#include "platform/FormStorage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QSpinBox>
#include <QWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/Text.h"
#include "platform/WindowFrame.h"

// ---------------------------------------------------------------- AppStorage

AppStorage::AppStorage(QString fileName) : fileName_(std::move(fileName)) {}

AppStorage::~AppStorage() = default;

QString AppStorage::cleanName(const QString& name) const
{
    QString out = name;
    for (int i = 0; i < out.size(); ++i) {
        if (!ValidNameChar(out[i], i))
            out[i] = InvalidCharReplacement;
    }
    return out;
}

void AppStorage::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    Groups parsed;
    if (Parse(file.readAll(), parsed))
        groups_ = parsed;
}

bool AppStorage::sameName(const QString& a, const QString& b) const
{
    return a.compare(b, NameCaseSensitivity()) == 0;
}

const QString* AppStorage::find(const QString& group, const QString& name)
{
    load();
    const QString g = cleanName(group), n = cleanName(name);
    for (const auto& grp : groups_) {
        if (!sameName(grp.first, g))
            continue;
        for (const auto& value : grp.second) {
            if (sameName(value.first, n))
                return &value.second;
        }
    }
    return nullptr;
}

bool AppStorage::ValueStored(const QString& group, const QString& name) { return find(group, name) != nullptr; }

QString AppStorage::ReadString(const QString& group, const QString& name, const QString& fallback)
{
    const QString* value = find(group, name);
    return value ? *value : fallback;
}

void AppStorage::WriteString(const QString& group, const QString& name, const QString& value)
{
    load();
    const QString g = cleanName(group), n = cleanName(name);
    for (auto& grp : groups_) {
        if (!sameName(grp.first, g))
            continue;
        for (auto& entry : grp.second) {
            if (sameName(entry.first, n)) {
                if (entry.second != value) {
                    entry.second = value;
                    dirty_ = true;
                }
                return;
            }
        }
        grp.second.append({n, value});
        dirty_ = true;
        return;
    }
    groups_.append({g, Group{{n, value}}});
    dirty_ = true;
}

int AppStorage::ReadInteger(const QString& group, const QString& name, int fallback)
{
    const QString* value = find(group, name);
    if (!value)
        return fallback;
    bool ok = false;
    const int n = value->trimmed().toInt(&ok);
    return ok ? n : fallback;
}

void AppStorage::WriteInteger(const QString& group, const QString& name, int value)
{
    WriteString(group, name, QString::number(value));
}

bool AppStorage::ReadBoolean(const QString& group, const QString& name, bool fallback)
{
    const QString* value = find(group, name);
    if (!value)
        return fallback;
    if (BooleanStringTrueValues.contains(*value, Qt::CaseInsensitive))
        return true;
    if (BooleanStringFalseValues.contains(*value, Qt::CaseInsensitive))
        return false;
    return fallback;
}

void AppStorage::WriteBoolean(const QString& group, const QString& name, bool value)
{
    WriteString(group, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool AppStorage::Flush()
{
    if (!dirty_)
        return false;
    // A file that exists but may not be written (read-only) stays as it is. QSaveFile
    // would otherwise replace it through the folder.
    const QFileInfo info(fileName_);
    if (info.exists() && !info.isWritable())
        return false;
    // The folder may not exist yet (a fresh account has no settings folder): create it
    // with its parents, or the file could never be written.
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Serialize(groups_));
    if (!file.commit())
        return false;
    dirty_ = false;
    return true;
}

// ---------------------------------------------------------------- XML file

AppXMLFileStorage::AppXMLFileStorage(QString fileName, QString rootNodeName)
    : AppStorage(std::move(fileName)), rootNodeName_(std::move(rootNodeName))
{
}

AppXMLFileStorage::~AppXMLFileStorage() { Flush(); }

bool AppXMLFileStorage::ValidNameChar(QChar c, int index) const
{
    if (c.isLetter() || c == QLatin1Char('_'))
        return true;
    return index > 0 && (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'));
}

bool AppXMLFileStorage::Parse(const QByteArray& bytes, Groups& groups) const
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != rootNodeName_)
        return false;
    while (xml.readNextStartElement()) {
        Group group;
        const QString groupName = xml.name().toString();
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            group.append({name, xml.readElementText(QXmlStreamReader::SkipChildElements)});
        }
        groups.append({groupName, group});
    }
    return !xml.hasError();
}

QByteArray AppXMLFileStorage::Serialize(const Groups& groups) const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(rootNodeName_);
    for (const auto& group : groups) {
        xml.writeStartElement(group.first);
        for (const auto& value : group.second)
            xml.writeTextElement(value.first, value.second);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// ---------------------------------------------------------------- INI file

namespace {
// The name under which the INI store keeps a line of the file as it was read: a comment,
// a line that is no "name=value", or a line before the first section (kept in a group of
// this name). No name given to the store can be this, since its line break is replaced.
const QString kLineAsRead = QStringLiteral("\n");
// The name under which a section keeps its header line as it was read, when the line
// holds more than "[name]".
const QString kHeaderAsRead = QStringLiteral("\n[");
}  // namespace

AppIniFileStorage::AppIniFileStorage(QString fileName) : AppStorage(std::move(fileName)) {}

AppIniFileStorage::~AppIniFileStorage() { Flush(); }

bool AppIniFileStorage::ValidNameChar(QChar c, int index) const
{
    // A name starting with '#' would be read back as a comment.
    if (index == 0 && c == QLatin1Char('#'))
        return false;
    return c != QLatin1Char('=') && c != QLatin1Char('[') && c != QLatin1Char(']') &&
           c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char(';');
}

Qt::CaseSensitivity AppIniFileStorage::NameCaseSensitivity() const { return Qt::CaseInsensitive; }

bool AppIniFileStorage::Parse(const QByteArray& bytes, Groups& groups) const
{
    // The file as it may have been left by hand or by another program: UTF-8 or the 8-bit
    // code page, with or without a byte-order mark, with CR LF, CR or LF line ends.
    for (const QString& line : SplitTextFileIntoLines(bytes)) {
        const QString trimmed = line.trimmed();
        // Blank lines go: the writer puts one after each section.
        if (trimmed.isEmpty())
            continue;
        // A section's name stands between "[" and the first "]"; a header holding more (a
        // comment after it) is written back as it was read.
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (trimmed.startsWith(QLatin1Char('[')) && close > 0) {
            Group group;
            if (close + 1 < trimmed.size())
                group.append({kHeaderAsRead, line});
            groups.append({trimmed.mid(1, close - 1).trimmed(), group});
            continue;
        }
        if (groups.isEmpty())
            groups.append({kLineAsRead, Group{}});
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        const bool value = groups.last().first != kLineAsRead && eq > 0 &&
                           !trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#')) &&
                           !trimmed.startsWith(QLatin1Char('['));
        if (value)
            groups.last().second.append({trimmed.left(eq).trimmed(), trimmed.mid(eq + 1).trimmed()});
        else
            groups.last().second.append({kLineAsRead, line});
    }
    return true;
}

QByteArray AppIniFileStorage::Serialize(const Groups& groups) const
{
    QString out;
    for (const auto& group : groups) {
        const bool headerAsRead = !group.second.isEmpty() && group.second.first().first == kHeaderAsRead;
        if (group.first != kLineAsRead && !headerAsRead)
            out += QLatin1Char('[') + group.first + QStringLiteral("]\n");
        for (const auto& value : group.second) {
            if (value.first == kLineAsRead || value.first == kHeaderAsRead) {
                out += value.second + QLatin1Char('\n');
                continue;
            }
            QString v = value.second;
            v.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            out += value.first + QLatin1Char('=') + v + QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

// ---------------------------------------------------------------- FormStorage

namespace {
const QString kPixelsPerInch = QStringLiteral("PixelsPerInch");
const QString kWindowState = QStringLiteral("WindowState");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

int pixelsPerInch(const QWidget* w)
{
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

bool liesOnAScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(rect))
            return true;
    }
    return false;
}

// Neither maximised, nor minimised, nor full screen.
bool inNormalState(const QWidget* w)
{
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Reads or writes one "component.Property" of the window.
QWidget* component(QWidget* form, const QString& name)
{
    if (form->objectName() == name)
        return form;
    return form->findChild<QWidget*>(name);
}
}  // namespace

FormStorage::FormStorage(QWidget* form, AppStorage* storage, QStringList storedProps,
                         FormPlacement placement, QSize minTrackSize)
    : form_(form), storage_(storage), storedProps_(std::move(storedProps)), placement_(placement),
      minTrackSize_(minTrackSize)
{
    form->installEventFilter(this);
}

FormStorage::~FormStorage()
{
    if (form_ && restored_ && !savedSinceShown_)
        SaveFormPlacement();
}

QString FormStorage::group() const { return form_ ? form_->objectName() : QString(); }

bool FormStorage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_) {
        switch (event->type()) {
        case QEvent::Show:
            if (!restored_)
                RestoreFormPlacement();
            savedSinceShown_ = false;
            applyMinTrackSize();
            break;
        case QEvent::Hide:
            // A window the program hides (a close) hands its values to the store; one the
            // window manager hides (minimised) does not.
            if (!event->spontaneous() && restored_)
                SaveFormPlacement();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // The window manager frames a window after it is shown and then moves it, so
            // the frame becomes known here.
            if (const QMargins own = KnownFrame(form_); inNormalState(form_) && !own.isNull())
                normalFrame_ = own;
            applyMinTrackSize();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FormStorage::applyMinTrackSize()
{
    if (!form_ || minTrackSize_.isEmpty() || !form_->isVisible())
        return;
    // The smallest outer size, less the frame, is the smallest size of the window itself.
    // Until the window manager has framed the window, the frame of another window stands in
    // for its own, so that the window is on screen at its final size, where it was placed.
    // With no frame known at all, the window keeps the size it opened with rather than
    // growing by its whole frame. A window manager may take the borders off a maximised
    // window: the minimum bounds the normal state, so the frame is the one last seen there,
    // and the minimum waits until there is one.
    QMargins margins;
    if (inNormalState(form_))
        margins = WindowFrame(form_);
    else if (!normalFrame_.isNull())
        margins = normalFrame_;
    else
        return;
    QSize minimum = minTrackSize_.shrunkBy(margins);
    if (margins.isNull())
        minimum = minimum.boundedTo(form_->size());
    form_->setMinimumSize(minimum.expandedTo(QSize(0, 0)));
}

void FormStorage::RestoreFormPlacement()
{
    if (!form_)
        return;
    restored_ = true;
    const QString g = group();

    for (const QString& prop : storedProps_) {
        const QString componentName = prop.section(QLatin1Char('.'), 0, 0);
        const QString property = prop.section(QLatin1Char('.'), 1);
        QWidget* w = component(form_, componentName);
        if (!w || !storage_->ValueStored(g, prop))
            continue;
        if (property == QLatin1String("Text")) {
            const QString text = storage_->ReadString(g, prop, {});
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(text);
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                combo->setCurrentText(text);
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
                memo->setPlainText(text);
        } else if (property == QLatin1String("ItemIndex")) {
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                const int index = storage_->ReadInteger(g, prop, combo->currentIndex());
                if (index >= -1 && index < combo->count())
                    combo->setCurrentIndex(index);
            }
        } else if (property == QLatin1String("Checked")) {
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setChecked(storage_->ReadBoolean(g, prop, button->isChecked()));
        } else if (property == QLatin1String("Value")) {
            if (auto* spin = qobject_cast<QSpinBox*>(w))
                spin->setValue(storage_->ReadInteger(g, prop, spin->value()));
        } else if (property == QLatin1String("Visible")) {
            w->setVisible(storage_->ReadBoolean(g, prop, !w->isHidden()));
        }
    }

    // The placement applies only when it was stored at this screen density and the
    // stored rectangle lies on a screen.
    if (storage_->ReadInteger(g, kPixelsPerInch, -1) != pixelsPerInch(form_))
        return;
    QRect rect = form_->geometry();
    if (placement_.size) {
        rect.setWidth(storage_->ReadInteger(g, kWidth, rect.width()));
        rect.setHeight(storage_->ReadInteger(g, kHeight, rect.height()));
    }
    if (placement_.location)
        rect.moveTopLeft(QPoint(storage_->ReadInteger(g, kLeft, form_->x()),
                                storage_->ReadInteger(g, kTop, form_->y())));
    if (!liesOnAScreen(rect))
        return;
    if (placement_.size)
        form_->resize(rect.size());
    // The stored position is the frame's, as pos() gives it when the values are taken.
    if (placement_.location)
        MoveFrameTo(form_, rect.topLeft());
    if (placement_.state) {
        switch (storage_->ReadInteger(g, kWindowState, 0)) {
        case 1: form_->setWindowState(form_->windowState() | Qt::WindowMinimized); break;
        case 2: form_->setWindowState(form_->windowState() | Qt::WindowMaximized); break;
        default: break;
        }
    }
}

void FormStorage::SaveFormPlacement()
{
    if (!form_)
        return;
    savedSinceShown_ = true;
    const QString g = group();

    storage_->WriteInteger(g, kPixelsPerInch, pixelsPerInch(form_));
    if (placement_.state) {
        const Qt::WindowStates s = form_->windowState();
        storage_->WriteInteger(g, kWindowState,
                               s & Qt::WindowMinimized ? 1 : (s & Qt::WindowMaximized ? 2 : 0));
    }
    // The normal (restored) rectangle, so that a maximised window comes back at its size.
    // Its position is the frame's, as pos() gives it. The normal geometry is the window's
    // own once it was on screen in its normal state; before, it is where the window was put.
    QRect normal(form_->pos(), form_->size());
    if (form_->isMaximized() || form_->isMinimized())
        normal = form_->normalGeometry().translated(-normalFrame_.left(), -normalFrame_.top());
    if (placement_.location) {
        storage_->WriteInteger(g, kLeft, normal.x());
        storage_->WriteInteger(g, kTop, normal.y());
    }
    if (placement_.size) {
        storage_->WriteInteger(g, kWidth, normal.width());
        storage_->WriteInteger(g, kHeight, normal.height());
    }

    for (const QString& prop : storedProps_) {
        const QString componentName = prop.section(QLatin1Char('.'), 0, 0);
        const QString property = prop.section(QLatin1Char('.'), 1);
        QWidget* w = component(form_, componentName);
        if (!w)
            continue;
        if (property == QLatin1String("Text")) {
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                storage_->WriteString(g, prop, edit->text());
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                storage_->WriteString(g, prop, combo->currentText());
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
                storage_->WriteString(g, prop, memo->toPlainText());
        } else if (property == QLatin1String("ItemIndex")) {
            if (auto* combo = qobject_cast<QComboBox*>(w))
                storage_->WriteInteger(g, prop, combo->currentIndex());
        } else if (property == QLatin1String("Checked")) {
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                storage_->WriteBoolean(g, prop, button->isChecked());
        } else if (property == QLatin1String("Value")) {
            if (auto* spin = qobject_cast<QSpinBox*>(w))
                storage_->WriteInteger(g, prop, spin->value());
        } else if (property == QLatin1String("Visible")) {
            storage_->WriteBoolean(g, prop, !w->isHidden());
        }
    }
}
