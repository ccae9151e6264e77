<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>AboutPage</name>
    <message>
        <source>%1 Home Page</source>
        <comment>%1 is the maker&apos;s name</comment>
        <translation>Sitio web de %1</translation>
    </message>
    <message>
        <source>E-mail us</source>
        <translation>Escríbanos</translation>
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
        <translation>&lt;Haga clic aquí y escriba el mensaje&gt;</translation>
    </message>
    <message>
        <source>You must type an alarm message.</source>
        <translation>Debe escribir un mensaje para la alarma.</translation>
    </message>
    <message>
        <source>Set Alarm</source>
        <translation>Poner alarma</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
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
        <translation>Hora de la alarma</translation>
    </message>
    <message>
        <source>Alarm hour</source>
        <translation>Hora de la alarma</translation>
    </message>
    <message>
        <source>Alarm minute</source>
        <translation>Minuto de la alarma</translation>
    </message>
    <message>
        <source>Every Day</source>
        <translation>Cada día</translation>
    </message>
    <message>
        <source>On the date</source>
        <translation>En la fecha</translation>
    </message>
    <message>
        <source>Alarm date</source>
        <translation>Fecha de la alarma</translation>
    </message>
    <message>
        <source>Alarm message</source>
        <translation>Mensaje de la alarma</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarmas</translation>
    </message>
    <message>
        <source>Delete Alarm</source>
        <translation>Borrar alarma</translation>
    </message>
    <message>
        <source>Snooze</source>
        <translation>Posponer</translation>
    </message>
    <message>
        <source>%1 Close anyway?</source>
        <comment>%1 says why the alarms cannot be saved</comment>
        <translation>%1 ¿Cerrar de todos modos?</translation>
    </message>
    <message>
        <source>Alarm</source>
        <comment>the window title</comment>
        <translation>Alarma</translation>
    </message>
</context>
<context>
    <name>AppError</name>
    <message>
        <source>&apos;%1&apos; is not a valid date and time</source>
        <translation>&apos;%1&apos; no es una fecha y hora válida</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>No se puede escribir en %1</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>No se puede crear el archivo %1</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>No se puede abrir el archivo %1</translation>
    </message>
    <message>
        <source>Cannot create folder %1</source>
        <translation>No se puede crear la carpeta %1</translation>
    </message>
    <message>
        <source>List index out of bounds</source>
        <translation>Índice de lista fuera de rango</translation>
    </message>
    <message>
        <source>The alarms of this run cannot be saved: %1 could not be read at start.</source>
        <translation>Las alarmas de esta sesión no se pueden guardar: %1 no se pudo leer al iniciar.</translation>
    </message>
    <message>
        <source>%1 is a link of another user&apos;s; it is not followed.</source>
        <translation>%1 es un enlace de otro usuario; no se sigue.</translation>
    </message>
    <message>
        <source>%1 leads through too many links.</source>
        <translation>%1 pasa por demasiados enlaces.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 no es una carpeta.</translation>
    </message>
    <message>
        <source>%1 belongs to another user.</source>
        <translation>%1 pertenece a otro usuario.</translation>
    </message>
    <message>
        <source>Other users may write to %1.</source>
        <translation>Otros usuarios pueden escribir en %1.</translation>
    </message>
    <message>
        <source>The disk that holds %1 is full.</source>
        <translation>El disco que contiene %1 está lleno.</translation>
    </message>
    <message>
        <source>The disk that holds %1 is read-only.</source>
        <translation>El disco que contiene %1 es de solo lectura.</translation>
    </message>
    <message>
        <source>%1 may not be written to.</source>
        <translation>No se puede escribir en %1.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 es una carpeta.</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 no es un archivo normal.</translation>
    </message>
    <message>
        <source>The folder %1 lets no file be made, and %2 is not there to be rewritten.</source>
        <translation>La carpeta %1 no permite crear archivos, y %2 no existe para reescribirlo.</translation>
    </message>
    <message>
        <source>%1 would hold more than a start reads: 100,000 lines or 16 MiB.</source>
        <translation>%1 contendría más de lo que lee un inicio: 100.000 líneas o 16 MiB.</translation>
    </message>
    <message>
        <source>No more alarms can be set: Zelvane keeps up to 100,000 alarms.</source>
        <translation>No se pueden poner más alarmas: Zelvane guarda hasta 100.000 alarmas.</translation>
    </message>
    <message>
        <source>The alarm cannot be set: its message would take the alarm files past the 16 MiB that Zelvane reads.</source>
        <translation>No se puede poner la alarma: su mensaje llevaría los archivos de alarmas más allá de los 16 MiB que lee Zelvane.</translation>
    </message>
</context>
<context>
    <name>LapLogGrid</name>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
</context>
<context>
    <name>QAbstractSpinBox</name>
    <message>
        <source>&amp;Select All</source>
        <translation>&amp;Seleccionar todo</translation>
    </message>
    <message>
        <source>&amp;Step up</source>
        <translation>&amp;Aumentar</translation>
    </message>
    <message>
        <source>Step &amp;down</source>
        <translation>Re&amp;ducir</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Deshacer</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rehacer</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Cor&amp;tar</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Pegar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>StopwatchPage</name>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>Big</source>
        <comment>back to the full window</comment>
        <translation>Ver</translation>
    </message>
    <message>
        <source>Small</source>
        <comment>to the compact strip</comment>
        <translation>Mini</translation>
    </message>
    <message>
        <source>Stopwatch Time:</source>
        <translation>Tiempo total:</translation>
    </message>
    <message>
        <source>Current Lap:</source>
        <translation>Vuelta actual:</translation>
    </message>
    <message>
        <source>Completed laps:</source>
        <translation>Vueltas hechas:</translation>
    </message>
    <message>
        <source>Total lap Time:</source>
        <translation>Tiempo vueltas:</translation>
    </message>
    <message>
        <source>Last lap time:</source>
        <translation>Última vuelta:</translation>
    </message>
    <message>
        <source>Average lap time:</source>
        <translation>Vuelta media:</translation>
    </message>
    <message>
        <source>Stopwatch Time</source>
        <translation>Tiempo total</translation>
    </message>
    <message>
        <source>Total elapsed time</source>
        <translation>Tiempo total transcurrido</translation>
    </message>
    <message>
        <source>Current Lap</source>
        <translation>Vuelta actual</translation>
    </message>
    <message>
        <source>Time elapsed for the current lap</source>
        <translation>Tiempo transcurrido en la vuelta actual</translation>
    </message>
    <message>
        <source>Completed laps</source>
        <translation>Vueltas hechas</translation>
    </message>
    <message>
        <source>Number of completed laps</source>
        <translation>Número de vueltas completadas</translation>
    </message>
    <message>
        <source>Total lap Time</source>
        <translation>Tiempo de las vueltas</translation>
    </message>
    <message>
        <source>Total elapsed time for the completed laps</source>
        <translation>Tiempo total de las vueltas completadas</translation>
    </message>
    <message>
        <source>Last lap time</source>
        <translation>Última vuelta</translation>
    </message>
    <message>
        <source>Time taken for the last lap</source>
        <translation>Tiempo de la última vuelta</translation>
    </message>
    <message>
        <source>Average lap time</source>
        <translation>Vuelta media</translation>
    </message>
    <message>
        <source>Average time for the completed laps</source>
        <translation>Tiempo medio de las vueltas completadas</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>Stop the stopwatch and reset all settings</source>
        <translation>Detener el cronómetro y ponerlo todo a cero</translation>
    </message>
    <message>
        <source>Lap</source>
        <translation>Vuelta</translation>
    </message>
    <message>
        <source>Count a lap</source>
        <translation>Contar una vuelta</translation>
    </message>
    <message>
        <source>Start/stop the stopwatch</source>
        <translation>Iniciar o detener el cronómetro</translation>
    </message>
    <message>
        <source>Stopwatch: %1</source>
        <comment>the window title; %1 is the elapsed time</comment>
        <translation>Cronómetro: %1</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Timer</source>
        <comment>a tab</comment>
        <translation>Temporiz.</translation>
    </message>
    <message>
        <source>Alarm</source>
        <comment>a tab</comment>
        <translation>Alarma</translation>
    </message>
    <message>
        <source>Stopwatch</source>
        <comment>a tab</comment>
        <translation>Cronómetro</translation>
    </message>
    <message>
        <source>Tempo</source>
        <comment>a tab</comment>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>About</source>
        <comment>a tab</comment>
        <translation>Acerca de</translation>
    </message>
</context>
<context>
    <name>TFormSWLog</name>
    <message>
        <source>Lap</source>
        <translation>Vuelta</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Laptime</source>
        <translation>Parcial</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>Zelvane Stopwatch Lap Log</source>
        <translation>Zelvane Cronómetro: lista de vueltas</translation>
    </message>
    <message>
        <source>Lap log</source>
        <translation>Lista de vueltas</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>TUrlLabel</name>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
</context>
<context>
    <name>TempoPage</name>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>count.</source>
        <comment>every 1 count.</comment>
        <translation>tiempo.</translation>
    </message>
    <message>
        <source>counts.</source>
        <comment>every [n] counts.</comment>
        <translation>tiempos.</translation>
    </message>
    <message>
        <source>Tempo Counter</source>
        <translation>Contador de tempo</translation>
    </message>
    <message>
        <source>Click the Beat button on</source>
        <comment>... every [n] count(s).</comment>
        <translation>Pulse «Marcar»</translation>
    </message>
    <message>
        <source>every</source>
        <comment>... every [n] count(s).</comment>
        <translation>cada</translation>
    </message>
    <message>
        <source>Multiplier</source>
        <translation>Multiplicador</translation>
    </message>
    <message>
        <source>Counts per press of Beat</source>
        <translation>Tiempos por cada pulsación de Marcar</translation>
    </message>
    <message>
        <source>Beat</source>
        <translation>Marcar</translation>
    </message>
    <message>
        <source>Total Count:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Total Count</source>
        <translation>Total de tiempos</translation>
    </message>
    <message>
        <source>Tracks the count total</source>
        <translation>Lleva la cuenta de todos los tiempos</translation>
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
        <translation>Tempo medido en pulsos por minuto</translation>
    </message>
    <message>
        <source>bpm</source>
        <translation>ppm</translation>
    </message>
    <message>
        <source>Tempo Generator</source>
        <translation>Metrónomo</translation>
    </message>
    <message>
        <source>beats per minute</source>
        <translation>pulsos por minuto</translation>
    </message>
    <message>
        <source>Tempo: %1 beats per minute</source>
        <comment>the window title; %1 is the tempo</comment>
        <translation>Tempo: %1 pulsos por minuto</translation>
    </message>
</context>
<context>
    <name>TimerPage</name>
    <message>
        <source>Time&apos;s Up!</source>
        <translation>¡Se acabó el tiempo!</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Horas</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutos</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Segundos</translation>
    </message>
    <message>
        <source>Repeat mode</source>
        <translation>Repetición</translation>
    </message>
    <message>
        <source>Run only once</source>
        <translation>Solo una vez</translation>
    </message>
    <message>
        <source>Repeat continuously</source>
        <translation>Repetir sin fin</translation>
    </message>
    <message>
        <source>Retrigger when finished.</source>
        <translation>Volver a empezar al terminar.</translation>
    </message>
    <message>
        <source>Run</source>
        <comment>Run [n] times</comment>
        <translation>Rep.</translation>
    </message>
    <message>
        <source>Run times</source>
        <comment>the accessible name of the run count</comment>
        <translation>Número de ejecuciones</translation>
    </message>
    <message>
        <source>times</source>
        <comment>Run [n] times</comment>
        <translation>veces</translation>
    </message>
    <message>
        <source>Show Alarm</source>
        <translation>Mostrar alarma</translation>
    </message>
    <message>
        <source>Time left</source>
        <translation>Tiempo restante</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>Time&apos;s</source>
        <comment>the first line of Time&apos;s Up!</comment>
        <translation>¡Tiem-</translation>
    </message>
    <message>
        <source>Up!</source>
        <comment>the second line of Time&apos;s Up!</comment>
        <translation>po!</translation>
    </message>
    <message>
        <source>Timer: %1 left</source>
        <comment>the window title; %1 is the countdown</comment>
        <translation>Temporizador: quedan %1</translation>
    </message>
    <message>
        <source>Hours</source>
        <comment>the label after the field</comment>
        <translation>Horas</translation>
    </message>
    <message>
        <source>Minutes</source>
        <comment>the label after the field</comment>
        <translation>Minutos</translation>
    </message>
    <message>
        <source>Seconds</source>
        <comment>the label after the field</comment>
        <translation>Segundos</translation>
    </message>
</context>
</TS>
