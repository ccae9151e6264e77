<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>AboutPage</name>
    <message>
        <source>%1 Home Page</source>
        <comment>%1 is the maker&apos;s name</comment>
        <translation>Site web de %1</translation>
    </message>
    <message>
        <source>E-mail us</source>
        <translation>Écrivez-nous</translation>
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
        <translation>&lt;Cliquez ici et saisissez le message&gt;</translation>
    </message>
    <message>
        <source>You must type an alarm message.</source>
        <translation>Vous devez saisir un message pour l&apos;alarme.</translation>
    </message>
    <message>
        <source>Set Alarm</source>
        <translation>Régler l&apos;alarme</translation>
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
        <translation>Heure de l&apos;alarme</translation>
    </message>
    <message>
        <source>Alarm hour</source>
        <translation>Heure de l&apos;alarme</translation>
    </message>
    <message>
        <source>Alarm minute</source>
        <translation>Minute de l&apos;alarme</translation>
    </message>
    <message>
        <source>Every Day</source>
        <translation>Quotidien</translation>
    </message>
    <message>
        <source>On the date</source>
        <translation>À la date</translation>
    </message>
    <message>
        <source>Alarm date</source>
        <translation>Date de l&apos;alarme</translation>
    </message>
    <message>
        <source>Alarm message</source>
        <translation>Message de l&apos;alarme</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarmes</translation>
    </message>
    <message>
        <source>Delete Alarm</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Snooze</source>
        <translation>Rappel</translation>
    </message>
    <message>
        <source>%1 Close anyway?</source>
        <comment>%1 says why the alarms cannot be saved</comment>
        <translation>%1 Fermer quand même&#xa0;?</translation>
    </message>
    <message>
        <source>Alarm</source>
        <comment>the window title</comment>
        <translation>Alarme</translation>
    </message>
</context>
<context>
    <name>AppError</name>
    <message>
        <source>&apos;%1&apos; is not a valid date and time</source>
        <translation>&apos;%1&apos; n&apos;est pas une date et une heure valides</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossible d&apos;écrire dans %1</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Impossible de créer le fichier %1</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Impossible d&apos;ouvrir le fichier %1</translation>
    </message>
    <message>
        <source>Cannot create folder %1</source>
        <translation>Impossible de créer le dossier %1</translation>
    </message>
    <message>
        <source>List index out of bounds</source>
        <translation>Indice de liste hors limites</translation>
    </message>
    <message>
        <source>The alarms of this run cannot be saved: %1 could not be read at start.</source>
        <translation>Les alarmes de cette session ne peuvent pas être enregistrées&#xa0;: %1 n&apos;a pas pu être lu au démarrage.</translation>
    </message>
    <message>
        <source>%1 is a link of another user&apos;s; it is not followed.</source>
        <translation>%1 est un lien d’un autre utilisateur ; il n’est pas suivi.</translation>
    </message>
    <message>
        <source>%1 leads through too many links.</source>
        <translation>%1 passe par trop de liens.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 n’est pas un dossier.</translation>
    </message>
    <message>
        <source>%1 belongs to another user.</source>
        <translation>%1 appartient à un autre utilisateur.</translation>
    </message>
    <message>
        <source>Other users may write to %1.</source>
        <translation>D’autres utilisateurs peuvent écrire dans %1.</translation>
    </message>
    <message>
        <source>The disk that holds %1 is full.</source>
        <translation>Le disque qui contient %1 est plein.</translation>
    </message>
    <message>
        <source>The disk that holds %1 is read-only.</source>
        <translation>Le disque qui contient %1 est en lecture seule.</translation>
    </message>
    <message>
        <source>%1 may not be written to.</source>
        <translation>%1 ne peut pas être modifié.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 est un dossier.</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 n’est pas un fichier ordinaire.</translation>
    </message>
    <message>
        <source>The folder %1 lets no file be made, and %2 is not there to be rewritten.</source>
        <translation>Le dossier %1 ne permet de créer aucun fichier, et %2 n’existe pas pour être réécrit.</translation>
    </message>
    <message>
        <source>%1 would hold more than a start reads: 100,000 lines or 16 MiB.</source>
        <translation>%1 contiendrait plus que ce qu’un démarrage lit : 100 000 lignes ou 16 Mio.</translation>
    </message>
    <message>
        <source>No more alarms can be set: Zelvane keeps up to 100,000 alarms.</source>
        <translation>Impossible de régler d’autres alarmes : Zelvane en garde 100 000 au plus.</translation>
    </message>
    <message>
        <source>The alarm cannot be set: its message would take the alarm files past the 16 MiB that Zelvane reads.</source>
        <translation>Impossible de régler l’alarme : son message porterait les fichiers d’alarmes au-delà des 16 Mio que Zelvane lit.</translation>
    </message>
</context>
<context>
    <name>LapLogGrid</name>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
</context>
<context>
    <name>QAbstractSpinBox</name>
    <message>
        <source>&amp;Select All</source>
        <translation>Tout &amp;sélectionner</translation>
    </message>
    <message>
        <source>&amp;Step up</source>
        <translation>&amp;Augmenter</translation>
    </message>
    <message>
        <source>Step &amp;down</source>
        <translation>&amp;Diminuer</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>Cop&amp;ier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Co&amp;ller</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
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
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
</context>
<context>
    <name>StopwatchPage</name>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Big</source>
        <comment>back to the full window</comment>
        <translation>Agr.</translation>
    </message>
    <message>
        <source>Small</source>
        <comment>to the compact strip</comment>
        <translation>Petit</translation>
    </message>
    <message>
        <source>Stopwatch Time:</source>
        <translation>Temps écoulé&#xa0;:</translation>
    </message>
    <message>
        <source>Current Lap:</source>
        <translation>Tour en cours&#xa0;:</translation>
    </message>
    <message>
        <source>Completed laps:</source>
        <translation>Tours terminés&#xa0;:</translation>
    </message>
    <message>
        <source>Total lap Time:</source>
        <translation>Temps des tours&#xa0;:</translation>
    </message>
    <message>
        <source>Last lap time:</source>
        <translation>Dernier tour&#xa0;:</translation>
    </message>
    <message>
        <source>Average lap time:</source>
        <translation>Tour moyen&#xa0;:</translation>
    </message>
    <message>
        <source>Stopwatch Time</source>
        <translation>Temps écoulé</translation>
    </message>
    <message>
        <source>Total elapsed time</source>
        <translation>Temps total écoulé</translation>
    </message>
    <message>
        <source>Current Lap</source>
        <translation>Tour en cours</translation>
    </message>
    <message>
        <source>Time elapsed for the current lap</source>
        <translation>Temps écoulé pour le tour en cours</translation>
    </message>
    <message>
        <source>Completed laps</source>
        <translation>Tours terminés</translation>
    </message>
    <message>
        <source>Number of completed laps</source>
        <translation>Nombre de tours terminés</translation>
    </message>
    <message>
        <source>Total lap Time</source>
        <translation>Temps des tours</translation>
    </message>
    <message>
        <source>Total elapsed time for the completed laps</source>
        <translation>Temps total des tours terminés</translation>
    </message>
    <message>
        <source>Last lap time</source>
        <translation>Dernier tour</translation>
    </message>
    <message>
        <source>Time taken for the last lap</source>
        <translation>Temps du dernier tour</translation>
    </message>
    <message>
        <source>Average lap time</source>
        <translation>Tour moyen</translation>
    </message>
    <message>
        <source>Average time for the completed laps</source>
        <translation>Temps moyen des tours terminés</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Tours</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Stop the stopwatch and reset all settings</source>
        <translation>Arrêter le chronomètre et tout remettre à zéro</translation>
    </message>
    <message>
        <source>Lap</source>
        <translation>Tour</translation>
    </message>
    <message>
        <source>Count a lap</source>
        <translation>Compter un tour</translation>
    </message>
    <message>
        <source>Start/stop the stopwatch</source>
        <translation>Démarrer ou arrêter le chronomètre</translation>
    </message>
    <message>
        <source>Stopwatch: %1</source>
        <comment>the window title; %1 is the elapsed time</comment>
        <translation>Chronomètre&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Timer</source>
        <comment>a tab</comment>
        <translation>Minuteur</translation>
    </message>
    <message>
        <source>Alarm</source>
        <comment>a tab</comment>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Stopwatch</source>
        <comment>a tab</comment>
        <translation>Chrono</translation>
    </message>
    <message>
        <source>Tempo</source>
        <comment>a tab</comment>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>About</source>
        <comment>a tab</comment>
        <translation>À propos</translation>
    </message>
</context>
<context>
    <name>TFormSWLog</name>
    <message>
        <source>Lap</source>
        <translation>Tour</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Laptime</source>
        <translation>Temps tour</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Moyenne</translation>
    </message>
    <message>
        <source>Zelvane Stopwatch Lap Log</source>
        <translation>Zelvane Chronomètre&#xa0;: liste des tours</translation>
    </message>
    <message>
        <source>Lap log</source>
        <translation>Liste des tours</translation>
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
        <translation>Copier</translation>
    </message>
</context>
<context>
    <name>TempoPage</name>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>count.</source>
        <comment>every 1 count.</comment>
        <translation>temps.</translation>
    </message>
    <message>
        <source>counts.</source>
        <comment>every [n] counts.</comment>
        <translation>temps.</translation>
    </message>
    <message>
        <source>Tempo Counter</source>
        <translation>Compteur de tempo</translation>
    </message>
    <message>
        <source>Click the Beat button on</source>
        <comment>... every [n] count(s).</comment>
        <translation>Cliquez «&#xa0;Taper&#xa0;» tous</translation>
    </message>
    <message>
        <source>every</source>
        <comment>... every [n] count(s).</comment>
        <translation>les</translation>
    </message>
    <message>
        <source>Multiplier</source>
        <translation>Multiplicateur</translation>
    </message>
    <message>
        <source>Counts per press of Beat</source>
        <translation>Temps par clic sur Taper</translation>
    </message>
    <message>
        <source>Beat</source>
        <translation>Taper</translation>
    </message>
    <message>
        <source>Total Count:</source>
        <translation>Total&#xa0;:</translation>
    </message>
    <message>
        <source>Total Count</source>
        <translation>Total des temps</translation>
    </message>
    <message>
        <source>Tracks the count total</source>
        <translation>Total des temps tapés</translation>
    </message>
    <message>
        <source>Tempo:</source>
        <translation>Tempo&#xa0;:</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Measured tempo in beats per minute</source>
        <translation>Tempo mesuré en battements par minute</translation>
    </message>
    <message>
        <source>bpm</source>
        <translation>bpm</translation>
    </message>
    <message>
        <source>Tempo Generator</source>
        <translation>Métronome</translation>
    </message>
    <message>
        <source>beats per minute</source>
        <translation>battements par minute</translation>
    </message>
    <message>
        <source>Tempo: %1 beats per minute</source>
        <comment>the window title; %1 is the tempo</comment>
        <translation>Tempo&#xa0;: %1 battements par minute</translation>
    </message>
</context>
<context>
    <name>TimerPage</name>
    <message>
        <source>Time&apos;s Up!</source>
        <translation>Temps écoulé&#xa0;!</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Heures</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Secondes</translation>
    </message>
    <message>
        <source>Repeat mode</source>
        <translation>Répétition</translation>
    </message>
    <message>
        <source>Run only once</source>
        <translation>Une seule fois</translation>
    </message>
    <message>
        <source>Repeat continuously</source>
        <translation>Répéter sans fin</translation>
    </message>
    <message>
        <source>Retrigger when finished.</source>
        <translation>Relancer à la fin.</translation>
    </message>
    <message>
        <source>Run</source>
        <comment>Run [n] times</comment>
        <translation>Faire</translation>
    </message>
    <message>
        <source>Run times</source>
        <comment>the accessible name of the run count</comment>
        <translation>Nombre d&apos;exécutions</translation>
    </message>
    <message>
        <source>times</source>
        <comment>Run [n] times</comment>
        <translation>fois</translation>
    </message>
    <message>
        <source>Show Alarm</source>
        <translation>Afficher l&apos;alarme</translation>
    </message>
    <message>
        <source>Time left</source>
        <translation>Temps restant</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinit.</translation>
    </message>
    <message>
        <source>Time&apos;s</source>
        <comment>the first line of Time&apos;s Up!</comment>
        <translation>C&apos;est</translation>
    </message>
    <message>
        <source>Up!</source>
        <comment>the second line of Time&apos;s Up!</comment>
        <translation>fini</translation>
    </message>
    <message>
        <source>Timer: %1 left</source>
        <comment>the window title; %1 is the countdown</comment>
        <translation>Minuteur&#xa0;: il reste %1</translation>
    </message>
    <message>
        <source>Hours</source>
        <comment>the label after the field</comment>
        <translation>Heures</translation>
    </message>
    <message>
        <source>Minutes</source>
        <comment>the label after the field</comment>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Seconds</source>
        <comment>the label after the field</comment>
        <translation>Secondes</translation>
    </message>
</context>
</TS>
