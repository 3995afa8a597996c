<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>WzDatabaseService</name>
    <message>
        <source>图像目录正被其他程序使用，请稍后再试。</source>
        <translation>The image catalogue is in use by another program. Please try again shortly.</translation>
    </message>
    <message>
        <source>图像目录读写失败：%1</source>
        <translation>The image catalogue could not be read or written: %1</translation>
    </message>
    <message>
        <source>图像目录不可用。</source>
        <translation>The image catalogue is not available.</translation>
    </message>
    <message>
        <source>图像目录文件已损坏，已保留为 %1，并新建了一个空的图像目录。</source>
        <translation>The image catalogue file was damaged. It was kept as %1 and a new, empty catalogue was started.</translation>
    </message>
</context>
<context>
    <name>WzUtils</name>
    <message>
        <source>分</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Sec.</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>Millisec.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>采集程序</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>分析程序</source>
        <translation>Analysis</translation>
    </message>
</context>
<context>
    <name>CanNotUse</name>
    <message>
        <source>本软件已经运行了一个，不能重复打开</source>
        <translation>This software has run an instance, can not be repeated to open</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
</context>
</TS>
