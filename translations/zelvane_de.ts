<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AboutPage</name>
    <message>
        <source>%1 Home Page</source>
        <comment>%1 is the maker&apos;s name</comment>
        <translation>%1-Website</translation>
    </message>
    <message>
        <source>E-mail us</source>
        <translation>Schreiben Sie uns</translation>
    </message>
    <message>
        <source>Zelvane : %1</source>
        <comment>the window title; %1 is the date and time now</comment>
        <translation>Zelvane : %1</translation>
    </message>
</context>
<context>
    <name>AlarmPage</name>
    <message>
        <source>&lt;Click here and type the alarm message&gt;</source>
        <translation>&lt;Hier klicken und Wecktext eingeben&gt;</translation>
    </message>
    <message>
        <source>You must type an alarm message.</source>
        <translation>Bitte geben Sie einen Wecktext ein.</translation>
    </message>
    <message>
        <source>Set Alarm</source>
        <translation>Wecker stellen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>PM</source>
        <translation>PM</translation>
    </message>
    <message>
        <source>AM</source>
        <translation>AM</translation>
    </message>
    <message>
        <source>Alarm set time</source>
        <translation>Weckzeit</translation>
    </message>
    <message>
        <source>Alarm hour</source>
        <translation>Weckstunde</translation>
    </message>
    <message>
        <source>Alarm minute</source>
        <translation>Weckminute</translation>
    </message>
    <message>
        <source>Every Day</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>On the date</source>
        <translation>Am Datum</translation>
    </message>
    <message>
        <source>Alarm date</source>
        <translation>Weckdatum</translation>
    </message>
    <message>
        <source>Alarm message</source>
        <translation>Wecktext</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Wecker</translation>
    </message>
    <message>
        <source>Delete Alarm</source>
        <translation>Wecker löschen</translation>
    </message>
    <message>
        <source>Snooze</source>
        <translation>Schlummern</translation>
    </message>
    <message>
        <source>%1 Close anyway?</source>
        <comment>%1 says why the alarms cannot be saved</comment>
        <translation>%1 Trotzdem schließen?</translation>
    </message>
    <message>
        <source>Alarm</source>
        <comment>the window title</comment>
        <translation>Wecker</translation>
    </message>
</context>
<context>
    <name>AppError</name>
    <message>
        <source>&apos;%1&apos; is not a valid date and time</source>
        <translation>&apos;%1&apos; ist keine gültige Angabe von Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Die Datei %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Die Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot create folder %1</source>
        <translation>Der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>List index out of bounds</source>
        <translation>Listenindex außerhalb des gültigen Bereichs</translation>
    </message>
    <message>
        <source>The alarms of this run cannot be saved: %1 could not be read at start.</source>
        <translation>Die Wecker dieser Sitzung können nicht gespeichert werden: %1 war beim Start nicht lesbar.</translation>
    </message>
    <message>
        <source>%1 is a link of another user&apos;s; it is not followed.</source>
        <translation>%1 ist ein Link eines anderen Benutzers; ihm wird nicht gefolgt.</translation>
    </message>
    <message>
        <source>%1 leads through too many links.</source>
        <translation>%1 führt über zu viele Links.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 ist kein Ordner.</translation>
    </message>
    <message>
        <source>%1 belongs to another user.</source>
        <translation>%1 gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>Other users may write to %1.</source>
        <translation>Andere Benutzer dürfen in %1 schreiben.</translation>
    </message>
    <message>
        <source>The disk that holds %1 is full.</source>
        <translation>Der Datenträger von %1 ist voll.</translation>
    </message>
    <message>
        <source>The disk that holds %1 is read-only.</source>
        <translation>Der Datenträger von %1 ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>%1 may not be written to.</source>
        <translation>In %1 darf nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 ist ein Ordner.</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>The folder %1 lets no file be made, and %2 is not there to be rewritten.</source>
        <translation>Im Ordner %1 können keine Dateien angelegt werden, und %2 ist nicht da, um neu geschrieben zu werden.</translation>
    </message>
    <message>
        <source>%1 would hold more than a start reads: 100,000 lines or 16 MiB.</source>
        <translation>%1 enthielte mehr, als ein Start liest: 100.000 Zeilen oder 16 MiB.</translation>
    </message>
    <message>
        <source>No more alarms can be set: Zelvane keeps up to 100,000 alarms.</source>
        <translation>Es können keine weiteren Wecker gestellt werden: Zelvane bewahrt bis zu 100.000 Wecker auf.</translation>
    </message>
    <message>
        <source>The alarm cannot be set: its message would take the alarm files past the 16 MiB that Zelvane reads.</source>
        <translation>Der Wecker kann nicht gestellt werden: Seine Meldung brächte die Weckerdateien über die 16 MiB, die Zelvane liest.</translation>
    </message>
</context>
<context>
    <name>LapLogGrid</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
</context>
<context>
    <name>QAbstractSpinBox</name>
    <message>
        <source>&amp;Select All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>&amp;Step up</source>
        <translation>&amp;Erhöhen</translation>
    </message>
    <message>
        <source>Step &amp;down</source>
        <translation>&amp;Verringern</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>Wieder&amp;herstellen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Einf&amp;ügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>StopwatchPage</name>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Big</source>
        <comment>back to the full window</comment>
        <translation>Voll</translation>
    </message>
    <message>
        <source>Small</source>
        <comment>to the compact strip</comment>
        <translation>Klein</translation>
    </message>
    <message>
        <source>Stopwatch Time:</source>
        <translation>Laufzeit:</translation>
    </message>
    <message>
        <source>Current Lap:</source>
        <translation>Aktuelle Runde:</translation>
    </message>
    <message>
        <source>Completed laps:</source>
        <translation>Fertige Runden:</translation>
    </message>
    <message>
        <source>Total lap Time:</source>
        <translation>Rundensumme:</translation>
    </message>
    <message>
        <source>Last lap time:</source>
        <translation>Letzte Runde:</translation>
    </message>
    <message>
        <source>Average lap time:</source>
        <translation>Rundenschnitt:</translation>
    </message>
    <message>
        <source>Stopwatch Time</source>
        <translation>Laufzeit</translation>
    </message>
    <message>
        <source>Total elapsed time</source>
        <translation>Gesamte gestoppte Zeit</translation>
    </message>
    <message>
        <source>Current Lap</source>
        <translation>Aktuelle Runde</translation>
    </message>
    <message>
        <source>Time elapsed for the current lap</source>
        <translation>Bisherige Zeit der aktuellen Runde</translation>
    </message>
    <message>
        <source>Completed laps</source>
        <translation>Fertige Runden</translation>
    </message>
    <message>
        <source>Number of completed laps</source>
        <translation>Anzahl der fertigen Runden</translation>
    </message>
    <message>
        <source>Total lap Time</source>
        <translation>Rundensumme</translation>
    </message>
    <message>
        <source>Total elapsed time for the completed laps</source>
        <translation>Gesamtzeit der fertigen Runden</translation>
    </message>
    <message>
        <source>Last lap time</source>
        <translation>Letzte Runde</translation>
    </message>
    <message>
        <source>Time taken for the last lap</source>
        <translation>Zeit der letzten Runde</translation>
    </message>
    <message>
        <source>Average lap time</source>
        <translation>Rundenschnitt</translation>
    </message>
    <message>
        <source>Average time for the completed laps</source>
        <translation>Durchschnittszeit der fertigen Runden</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Stop the stopwatch and reset all settings</source>
        <translation>Stoppuhr anhalten und alles auf null setzen</translation>
    </message>
    <message>
        <source>Lap</source>
        <translation>Runde</translation>
    </message>
    <message>
        <source>Count a lap</source>
        <translation>Eine Runde zählen</translation>
    </message>
    <message>
        <source>Start/stop the stopwatch</source>
        <translation>Stoppuhr starten oder anhalten</translation>
    </message>
    <message>
        <source>Stopwatch: %1</source>
        <comment>the window title; %1 is the elapsed time</comment>
        <translation>Stoppuhr: %1</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Timer</source>
        <comment>a tab</comment>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Alarm</source>
        <comment>a tab</comment>
        <translation>Wecker</translation>
    </message>
    <message>
        <source>Stopwatch</source>
        <comment>a tab</comment>
        <translation>Stoppuhr</translation>
    </message>
    <message>
        <source>Tempo</source>
        <comment>a tab</comment>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>About</source>
        <comment>a tab</comment>
        <translation>Über</translation>
    </message>
</context>
<context>
    <name>TFormSWLog</name>
    <message>
        <source>Lap</source>
        <translation>Runde</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Laptime</source>
        <translation>Rundenzeit</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Schnitt</translation>
    </message>
    <message>
        <source>Zelvane Stopwatch Lap Log</source>
        <translation>Zelvane-Stoppuhr: Rundenliste</translation>
    </message>
    <message>
        <source>Lap log</source>
        <translation>Rundenliste</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TUrlLabel</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
</context>
<context>
    <name>TempoPage</name>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>count.</source>
        <comment>every 1 count.</comment>
        <translation>Schlag.</translation>
    </message>
    <message>
        <source>counts.</source>
        <comment>every [n] counts.</comment>
        <translation>Schläge.</translation>
    </message>
    <message>
        <source>Tempo Counter</source>
        <translation>Tempozähler</translation>
    </message>
    <message>
        <source>Click the Beat button on</source>
        <comment>... every [n] count(s).</comment>
        <translation>Klicken Sie „Tippen“</translation>
    </message>
    <message>
        <source>every</source>
        <comment>... every [n] count(s).</comment>
        <translation>alle</translation>
    </message>
    <message>
        <source>Multiplier</source>
        <translation>Multiplikator</translation>
    </message>
    <message>
        <source>Counts per press of Beat</source>
        <translation>Schläge pro Klick auf Tippen</translation>
    </message>
    <message>
        <source>Beat</source>
        <translation>Tippen</translation>
    </message>
    <message>
        <source>Total Count:</source>
        <translation>Gesamt:</translation>
    </message>
    <message>
        <source>Total Count</source>
        <translation>Schläge gesamt</translation>
    </message>
    <message>
        <source>Tracks the count total</source>
        <translation>Zählt alle getippten Schläge</translation>
    </message>
    <message>
        <source>Tempo:</source>
        <translation>Tempo:</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Measured tempo in beats per minute</source>
        <translation>Gemessenes Tempo in Schlägen pro Minute</translation>
    </message>
    <message>
        <source>bpm</source>
        <translation>BPM</translation>
    </message>
    <message>
        <source>Tempo Generator</source>
        <translation>Metronom</translation>
    </message>
    <message>
        <source>beats per minute</source>
        <translation>Schläge pro Minute</translation>
    </message>
    <message>
        <source>Tempo: %1 beats per minute</source>
        <comment>the window title; %1 is the tempo</comment>
        <translation>Tempo: %1 Schläge pro Minute</translation>
    </message>
</context>
<context>
    <name>TimerPage</name>
    <message>
        <source>Time&apos;s Up!</source>
        <translation>Zeit ist um!</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Repeat mode</source>
        <translation>Wiederholung</translation>
    </message>
    <message>
        <source>Run only once</source>
        <translation>Nur einmal</translation>
    </message>
    <message>
        <source>Repeat continuously</source>
        <translation>Endlos wiederholen</translation>
    </message>
    <message>
        <source>Retrigger when finished.</source>
        <translation>Nach dem Ablauf von vorn beginnen.</translation>
    </message>
    <message>
        <source>Run</source>
        <comment>Run [n] times</comment>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Run times</source>
        <comment>the accessible name of the run count</comment>
        <translation>Anzahl der Läufe</translation>
    </message>
    <message>
        <source>times</source>
        <comment>Run [n] times</comment>
        <translation>mal</translation>
    </message>
    <message>
        <source>Show Alarm</source>
        <translation>Alarm anzeigen</translation>
    </message>
    <message>
        <source>Time left</source>
        <translation>Restzeit</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Rücksetzen</translation>
    </message>
    <message>
        <source>Time&apos;s</source>
        <comment>the first line of Time&apos;s Up!</comment>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Up!</source>
        <comment>the second line of Time&apos;s Up!</comment>
        <translation>um</translation>
    </message>
    <message>
        <source>Timer: %1 left</source>
        <comment>the window title; %1 is the countdown</comment>
        <translation>Timer: noch %1</translation>
    </message>
    <message>
        <source>Hours</source>
        <comment>the label after the field</comment>
        <translation>Std.</translation>
    </message>
    <message>
        <source>Minutes</source>
        <comment>the label after the field</comment>
        <translation>Min.</translation>
    </message>
    <message>
        <source>Seconds</source>
        <comment>the label after the field</comment>
        <translation>Sek.</translation>
    </message>
</context>
</TS>
