// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "common/DateTimeText.h"
#include "pages/stopwatch/UnitSWLog.h"
#include "platform/ErrorBoundary.h"
#include "platform/MouseDownButton.h"
#include "platform/SpinEdit.h"
#include "platform/Translations.h"
#include "tests/support/FormFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

using namespace std::chrono_literals;

namespace {

/// The fake "now": 21 December 2026, 12:00.
const TDateTime kNoon = EncodeDateTime(QDate(2026, 12, 21), QTime(12, 0));

/// The languages of the tree: one zelvane_<language>.ts each.
QStringList languages()
{
    QStringList found;
    for (const QString& file :
        QDir(QStringLiteral(ZELVANE_SOURCE_TRANSLATIONS))
            .entryList({ QStringLiteral("zelvane_*.ts") }, QDir::Files, QDir::Name))
        found << file.section(QLatin1Char('_'), 1).section(QLatin1Char('.'), 0, 0);
    return found;
}

/// An environment that asks for language, as a desktop in that language sets it.
EnvironmentLookup environmentFor(const QString& language)
{
    return [language](const char* name) -> QByteArray {
        if (qstrcmp(name, "LANGUAGE") == 0)
            return language.toUtf8();
        if (qstrcmp(name, "LANG") == 0)
            return language == QLatin1String("en") ? QByteArray("C") : QByteArray("xx_XX.UTF-8");
        return {};
    };
}

/// Installs the program's own translation for language (English: none), without Qt's, so that
/// what the program's files hold is what shows.
void speak(const QString& language)
{
    const QString installed = Translations::Install(*QCoreApplication::instance(),
        environmentFor(language), { QStringLiteral(ZELVANE_BUILD_TRANSLATIONS) }, false);
    QCOMPARE(installed, language == QLatin1String("en") ? QString() : language);
}

/// A control as a report names it: its name, or its class and place.
QString nameOf(const QWidget* widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    const QRect place = widget->geometry();
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(QLatin1String(widget->metaObject()->className()))
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height());
}

/// Finds where the texts a window shows do not fit: a text cut off by its control (wider or
/// taller than the control's text area, which the style's margins and indicators leave; a text
/// whose advance is a pixel over but whose glyphs are inside counts as fitting), or a text that
/// a control widened to its font pushes over another control that shows, or out of its parent.
/// Controls that lie wholly outside their parent (the page's controls beside the compact strip)
/// do not show and are left out.
class FitCheck
{
public:
    explicit FitCheck(QWidget* root) : m_root(root) { }

    /// Every problem found in the controls of root that show, with the captions given for some
    /// of them in place of the one they show (the other states of a button).
    QStringList problems(const QHash<QWidget*, QStringList>& otherCaptions = {})
    {
        QList<QWidget*> controls = m_root->findChildren<QWidget*>();
        for (QWidget* control : std::as_const(controls)) {
            if (!shows(control))
                continue;
            QStringList captions { caption(control) };
            captions << otherCaptions.value(control);
            for (const QString& text : std::as_const(captions))
                check(control, text);
            if (auto* group = qobject_cast<QGroupBox*>(control))
                checkGroupTitle(group);
            if (auto* tabs = qobject_cast<QTabBar*>(control))
                checkTabs(tabs);
            if (auto* header = qobject_cast<QHeaderView*>(control))
                checkHeader(header);
        }
        return m_problems;
    }

private:
    bool shows(QWidget* control) const
    {
        if (control->isWindow() || !control->isVisibleTo(m_root))
            return false;
        const QWidget* parent = control->parentWidget();
        return !parent || parent->rect().intersects(control->geometry());
    }

    static QString caption(QWidget* control)
    {
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->text();
        return {};
    }

    /// Where a control's text may go, and how it is aligned there; false for controls that
    /// show no caption.
    static bool textArea(
        QWidget* control, const QString& text, QRect& area, Qt::Alignment& alignment)
    {
        QStyle* style = control->style();
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const int margin = label->margin();
            area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
            alignment = label->alignment();
        } else if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control)) {
            QStyleOptionButton option;
            option.initFrom(control);
            option.text = text;
            area = style->subElementRect(qobject_cast<QRadioButton*>(control)
                    ? QStyle::SE_RadioButtonContents
                    : QStyle::SE_CheckBoxContents,
                &option, control);
        } else if (qobject_cast<QPushButton*>(control)) {
            // The margins a push button's size is made of: the button margin and the frame.
            QStyleOptionButton option;
            option.initFrom(control);
            const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, &option, control)
                + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, control);
            area = control->rect().adjusted(margins / 2, 0, -(margins - margins / 2), 0);
            alignment = Qt::AlignCenter;
        } else {
            return false;
        }
        return true;
    }

    /// The glyphs of text in control, in the control's coordinates; empty without a caption.
    static QRect ink(QWidget* control, const QString& text)
    {
        QRect area;
        Qt::Alignment alignment;
        if (text.isEmpty() || !textArea(control, text, area, alignment))
            return {};
        const QFontMetrics metrics(control->font());
        const int advance = metrics.horizontalAdvance(text);
        int left = area.left();
        if (alignment & Qt::AlignRight)
            left = area.right() + 1 - advance;
        else if (alignment & Qt::AlignHCenter)
            left = area.left() + (area.width() - advance) / 2;
        int top = area.top() + (area.height() - metrics.height()) / 2;
        if (alignment & Qt::AlignTop)
            top = area.top();
        else if (alignment & Qt::AlignBottom)
            top = area.bottom() + 1 - metrics.height();
        // Glyphs are placed from their baseline; their pixels, not the line's height.
        const QRect glyphs = metrics.tightBoundingRect(text);
        return glyphs.translated(left, top + metrics.ascent());
    }

    /// What a control covers of its parent: a label its text, a switch its indicator and its
    /// text, any other control all of itself.
    static QRect covered(QWidget* control)
    {
        if (qobject_cast<QLabel*>(control))
            return ink(control, caption(control)).translated(control->pos());
        if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control)) {
            QStyleOptionButton option;
            option.initFrom(control);
            const QRect indicator = control->style()->subElementRect(
                qobject_cast<QRadioButton*>(control) ? QStyle::SE_RadioButtonIndicator
                                                     : QStyle::SE_CheckBoxIndicator,
                &option, control);
            return indicator.united(ink(control, caption(control))).translated(control->pos());
        }
        return control->geometry();
    }

    void check(QWidget* control, const QString& text)
    {
        QRect area;
        Qt::Alignment alignment;
        if (text.isEmpty() || !textArea(control, text, area, alignment))
            return;
        const QFontMetrics metrics(control->font());
        const QRect glyphs = ink(control, text);
        const bool advanceFits = metrics.horizontalAdvance(text) <= area.width();
        const bool glyphsFit = glyphs.left() >= area.left() && glyphs.right() <= area.right();
        if (!advanceFits && !glyphsFit)
            report(control, text,
                QStringLiteral("needs %1, its control gives %2")
                    .arg(metrics.horizontalAdvance(text))
                    .arg(area.width()));
        if (metrics.height() > area.height() + 2)
            report(control, text,
                QStringLiteral("is %1 high, its control gives %2")
                    .arg(metrics.height())
                    .arg(area.height()));
        checkPlace(control, text, glyphs.translated(control->pos()));
    }

    /// The text's glyphs, in the parent: inside it, and over no other control that shows.
    void checkPlace(QWidget* control, const QString& text, QRect inParent)
    {
        QWidget* parent = control->parentWidget();
        if (!parent)
            return;
        if (!parent->rect().contains(inParent))
            report(control, text, QStringLiteral("runs out of %1").arg(nameOf(parent)));
        for (QObject* object : parent->children()) {
            auto* sibling = qobject_cast<QWidget*>(object);
            if (!sibling || sibling == control || !shows(sibling))
                continue;
            if (covered(sibling).intersects(inParent))
                report(control, text, QStringLiteral("runs over %1").arg(nameOf(sibling)));
        }
    }

    void checkGroupTitle(QGroupBox* group)
    {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = group->style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const int needed = group->fontMetrics().horizontalAdvance(group->title());
        if (label.width() < needed || label.right() > group->rect().right())
            report(group, group->title(),
                QStringLiteral("needs %1, the group's title has %2 from %3 of %4")
                    .arg(needed)
                    .arg(label.width())
                    .arg(label.left())
                    .arg(group->width()));
    }

    void checkTabs(QTabBar* tabs)
    {
        for (int i = 0; i < tabs->count(); ++i) {
            // The captions are centred on the whole tab.
            const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
            if (needed > tabs->tabRect(i).width())
                report(tabs, tabs->tabText(i),
                    QStringLiteral("needs %1, its tab %2")
                        .arg(needed)
                        .arg(tabs->tabRect(i).width()));
        }
    }

    void checkHeader(QHeaderView* header)
    {
        QStyleOptionHeader option;
        option.initFrom(header);
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
        for (int section = 0; section < header->count(); ++section) {
            const QString text
                = header->model()->headerData(section, header->orientation()).toString();
            const int needed = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
            if (needed > header->sectionSize(section))
                report(header, text,
                    QStringLiteral("needs %1, its column %2")
                        .arg(needed)
                        .arg(header->sectionSize(section)));
        }
    }

    void report(QWidget* control, const QString& text, const QString& what)
    {
        m_problems << QStringLiteral("%1 \"%2\" %3").arg(nameOf(control), text, what);
    }

    QWidget* m_root;
    QStringList m_problems;
};

/// The messages of a .ts file: (context, source, comment) and its translation, with whether
/// it is finished.
struct Message
{
    QString context;
    QString source;
    QString translation;
    bool finished = true;
};

QList<Message> readTs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message = Message { context, {}, {}, true };
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            message.finished = type.isEmpty();
            message.translation = xml.readElementText();
            messages << message;
        }
    }
    return xml.hasError() ? QList<Message> {} : messages;
}

QStringList placeholders(const QString& text)
{
    QStringList found;
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    for (const QRegularExpressionMatch& match : marker.globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

void put(const QString& name, const QString& text)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

/// The program in every language it has: every text translated, every translated text fitting
/// the fixed layout in every state of the pages, the lap log and the compact strip, and nothing
/// but the texts changing with the language.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.setUp(kNoon); }
    void cleanup()
    {
        m_fixture.tearDown();
        speak(QStringLiteral("en"));
    }
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
    void textsFitTheirControls_data();
    void textsFitTheirControls();
    void titlesAndErrorsInGerman();
    void filesAndDatesDoNotChangeWithTheLanguage();

private:
    FormFixture m_fixture;
};

void TestTranslations::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("language");
    for (const char* language : { "de", "es", "fr" })
        QVERIFY2(languages().contains(QLatin1String(language)), language);
    for (const QString& language : languages())
        QTest::newRow(qPrintable(language)) << language;
}

void TestTranslations::everyTextIsTranslated()
{
    QFETCH(QString, language);
    const QList<Message> messages
        = readTs(QStringLiteral(ZELVANE_SOURCE_TRANSLATIONS "/zelvane_%1.ts").arg(language));
    QVERIFY(!messages.isEmpty());
    QSet<QString> contexts;
    for (const Message& message : messages) {
        const QString where = message.context + QStringLiteral(": ") + message.source;
        contexts << message.context;
        QVERIFY2(message.finished && !message.translation.isEmpty(), qPrintable(where));
        // The values that go into a text go into its translation, all of them.
        QCOMPARE(placeholders(message.translation), placeholders(message.source));
        // A menu's or a box button's key letter stays one.
        QCOMPARE(
            message.translation.count(QLatin1Char('&')), message.source.count(QLatin1Char('&')));
    }
    for (const char* context : { "TimerPage", "AlarmPage", "StopwatchPage", "TFormSWLog",
             "TempoPage", "AboutPage", "TForm1", "AppError" })
        QVERIFY2(contexts.contains(QLatin1String(context)), context);

    // What Qt draws in the program's windows is in the program's own translation: without Qt's
    // translations installed, a box's buttons and a field's menu are in the language too.
    QTranslator own;
    QVERIFY(own.load(QStringLiteral(ZELVANE_BUILD_TRANSLATIONS "/zelvane_%1.qm").arg(language)));
    for (const auto& [context, source] : Translations::QtTexts())
        QVERIFY2(!own.translate(context, source).isEmpty(), source);
}

void TestTranslations::textsFitTheirControls_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    for (const QString& language : languages())
        QTest::newRow(qPrintable(language)) << language;
}

void TestTranslations::textsFitTheirControls()
{
    QFETCH(QString, language);
    speak(language);
    // An alarm that rings at the first tick, for the page's ringing state.
    put(QStringLiteral("ZVAlarms.txt"), QStringLiteral("Tea\r\n"));
    put(QStringLiteral("ZVAlarmTimes.txt"), QStringLiteral("21 Dec 2026 11:59:00\r\n"));
    put(QStringLiteral("ZVAlarmSet.txt"), QStringLiteral("Date\r\n"));
    TForm1& form = m_fixture.start();
    TimerPage& timer = *form.timerPage();
    AlarmPage& alarm = *form.alarmPage();
    StopwatchPage& stopwatch = *form.stopwatchPage();
    TempoPage& tempo = *form.tempoPage();

    QStringList problems;
    const auto checkPage = [&](QWidget* sheet, const QString& state,
                               const QHash<QWidget*, QStringList>& otherCaptions = {}) {
        form.PageControl1->setCurrentWidget(sheet);
        for (const QString& problem : FitCheck(&form).problems(otherCaptions))
            problems << state + QStringLiteral(": ") + problem;
    };

    // Every page as it opens, each button also with the captions of its other states.
    checkPage(timer.TabSheet1, QStringLiteral("Timer"),
        { { timer.ButtonTimerStart, { TimerPage::tr("Stop"), TimerPage::tr("OK") } } });
    checkPage(stopwatch.TabSheet4, QStringLiteral("Stopwatch"),
        { { stopwatch.SWStart, { StopwatchPage::StartCaption(true) } } });
    tempo.CountMultiplier->setValue(2);
    checkPage(tempo.TabSheet5, QStringLiteral("Tempo, 2 counts"),
        { { tempo.Tempogenbutton, { TempoPage::MetronomeCaptionText(MetronomeCaption::Stop) } } });
    tempo.CountMultiplier->setValue(1);
    checkPage(tempo.TabSheet5, QStringLiteral("Tempo, 1 count"));
    checkPage(form.TabSheet6, QStringLiteral("About"));

    // The alarm rings at the first tick: the page shows it, and "OK" where "Set Alarm" was.
    form.TimerTitleTimer();
    QVERIFY(alarm.PanelAlarm->isVisible());
    checkPage(alarm.TabSheet2, QStringLiteral("Alarm, ringing"));
    QTest::mouseClick(alarm.ButtonAlarmSet, Qt::LeftButton);
    QVERIFY(alarm.GroupBoxAlarmTime->isVisible());
    checkPage(alarm.TabSheet2, QStringLiteral("Alarm"));

    // A countdown's end: "Time's Up!" over the page.
    timer.SpinEdit3->setValue(1);
    timer.ButtonTimerStart->click();
    m_fixture.fake().timerClock.advance(1000ms);
    QTRY_VERIFY_WITH_TIMEOUT(timer.LabelUp->isVisible(), 5000);
    checkPage(timer.TabSheet1, QStringLiteral("Time's Up"));
    timer.ButtonTimerStart->click();

    // The lap log, with its header written as it shows; not modal here.
    TFormSWLog* log = stopwatch.LapLogWindow();
    log->show();
    QVERIFY(QTest::qWaitForWindowExposed(log));
    for (const QString& problem : FitCheck(log).problems())
        problems << QStringLiteral("Lap log: ") + problem;
    log->Close();

    // The compact strip, with the stopwatch stopped and running.
    form.PageControl1->setCurrentWidget(stopwatch.TabSheet4);
    QTest::mouseClick(stopwatch.SWSmall, Qt::LeftButton);
    QVERIFY(stopwatch.CompactModeOn());
    for (const QString& problem :
        FitCheck(&form).problems({ { stopwatch.SWStart, { StopwatchPage::StartCaption(true) } } }))
        problems << QStringLiteral("Compact strip: ") + problem;

    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestTranslations::titlesAndErrorsInGerman()
{
    speak(QStringLiteral("de"));
    TForm1& form = m_fixture.start();
    const auto titleOf = [&form](QWidget* sheet) {
        form.PageControl1->setCurrentWidget(sheet);
        form.TimerTitleTimer();
        return form.windowTitle();
    };
    QCOMPARE(titleOf(form.TabSheet1), QStringLiteral("Timer: noch 00 : 00 : 00"));
    QCOMPARE(titleOf(form.TabSheet2), QStringLiteral("Wecker"));
    QCOMPARE(titleOf(form.TabSheet4), QStringLiteral("Stoppuhr: 00:00:00:00"));
    QCOMPARE(titleOf(form.TabSheet5), QStringLiteral("Tempo: 0 Schläge pro Minute"));
    QCOMPARE(form.PageControl1->tabText(4), QStringLiteral("Über"));

    // The buttons' states are the pages' own, not their captions: the stopwatch and the
    // metronome start, title the window as running, and stop again as in English.
    StopwatchPage& stopwatch = *form.stopwatchPage();
    QTest::mouseClick(stopwatch.SWStart, Qt::LeftButton);
    QCOMPARE(stopwatch.SWStart->text(), QStringLiteral("Stopp"));
    m_fixture.fake().ticks.advance(1500);
    stopwatch.SWTimerTimer();
    QCOMPARE(titleOf(form.TabSheet4), QStringLiteral("Stoppuhr: 00:00:01:50"));
    QTest::mouseClick(stopwatch.SWStart, Qt::LeftButton);
    QCOMPARE(stopwatch.SWStart->text(), QStringLiteral("Start"));
    QVERIFY(!stopwatch.SWLap->isEnabled());
    TempoPage& tempo = *form.tempoPage();
    QTest::mouseClick(tempo.Tempogenbutton, Qt::LeftButton);
    QCOMPARE(tempo.Tempogenbutton->text(), QStringLiteral("Stopp"));
    QCOMPARE(titleOf(form.TabSheet5), QStringLiteral("Tempo: 60 Schläge pro Minute"));
    QTest::mouseClick(tempo.Tempogenbutton, Qt::LeftButton);
    QCOMPARE(tempo.Tempogenbutton->text(), QStringLiteral("Start"));
    QCOMPARE(titleOf(form.TabSheet5), QStringLiteral("Tempo: 0 Schläge pro Minute"));

    // The handlers' errors: raised in English by the layers below the pages, shown translated.
    QCOMPARE(ErrorOf([] {
        throw AppError(QT_TRANSLATE_NOOP("AppError", "Cannot open file %1"),
            { QStringLiteral("ZVAlarms.txt") });
    }),
        QStringLiteral("Die Datei ZVAlarms.txt kann nicht geöffnet werden"));
    QCOMPARE(ErrorOf([] { DateTimeTextCodec().fromText(QStringLiteral("soon")); }),
        QStringLiteral("'soon' ist keine gültige Angabe von Datum und Uhrzeit"));
    // A text given whole is shown as it stands.
    QCOMPARE(ErrorOf([] { throw AppError(QStringLiteral("Keine Übersetzung")); }),
        QStringLiteral("Keine Übersetzung"));
}

void TestTranslations::filesAndDatesDoNotChangeWithTheLanguage()
{
    speak(QStringLiteral("de"));
    TForm1& form = m_fixture.start();
    AlarmPage& alarm = *form.alarmPage();
    // A daily alarm at 07:30, set with the German captions; then a one-date one, snoozed.
    alarm.TrackBarHours->setValue(7);
    alarm.TrackBarMinutes->setValue(30);
    alarm.eAlarmMessageEnter();
    alarm.eAlarmMessage->setText(QStringLiteral("Kaffee"));
    QTest::mouseClick(alarm.ButtonAlarmSet, Qt::LeftButton);
    alarm.Store.WaitForSaves();
    QCOMPARE(m_fixture.boxTexts(), QStringList());
    // The kinds and the date-time text are as the English program writes them (LANG=C here).
    QCOMPARE(fileBytes(QStringLiteral("ZVAlarmSet.txt")), QByteArray("EvDay\r\n"));
    QCOMPARE(fileBytes(QStringLiteral("ZVAlarmTimes.txt")), QByteArray("21 Dec 2026 07:30:00\r\n"));
    // Due at once, it rings, and its snooze is a one-date alarm whose message ends as in every
    // language: the message is what the files keep.
    form.TimerTitleTimer();
    QVERIFY(alarm.ButtonSnooze->isEnabled());
    QCOMPARE(alarm.ButtonAlarmSet->text(), QStringLiteral("OK"));
    QTest::mouseClick(alarm.ButtonSnooze, Qt::LeftButton);
    alarm.Store.WaitForSaves();
    QCOMPARE(
        fileBytes(QStringLiteral("ZVAlarms.txt")), QByteArray("Kaffee\r\nKaffee : Snooze\r\n"));
    QCOMPARE(fileBytes(QStringLiteral("ZVAlarmSet.txt")), QByteArray("EvDay\r\nDate\r\n"));
    QCOMPARE(alarm.ButtonAlarmSet->text(), QStringLiteral("Wecker stellen"));

    // The About page's title keeps the locale's date-time text.
    form.PageControl1->setCurrentWidget(form.TabSheet6);
    form.TimerTitleTimer();
    QCOMPARE(form.windowTitle(),
        QStringLiteral("Zelvane : ") + DateTimeTextCodec().toText(m_fixture.fake().ticks.now()));

    // The settings file keeps its sections and keys.
    form.FormClose();
    const QByteArray settings = fileBytes(m_fixture.fake().settingsFile);
    for (const char* key : { "[Position]", "[Timer]", "Hours=", "ShowAlarm=", "[Tempo]", "Tempo=" })
        QVERIFY2(settings.contains(key), key);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
