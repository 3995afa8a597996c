<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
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
