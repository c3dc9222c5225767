<?xml version="1.0" encoding="UTF-8"?>
<!-- Turns an export in the records grammar into an HTML table: one row per
     record, the fields' names as its head, repetitions joined by commas. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/orvel-records">
    <html>
      <head><title><xsl:value-of select="@source"/></title></head>
      <body>
        <table>
          <tr><xsl:for-each select="fields/field"><th><xsl:value-of select="@name"/></th></xsl:for-each></tr>
          <xsl:for-each select="record">
            <tr>
              <xsl:for-each select="value">
                <td>
                  <xsl:choose>
                    <xsl:when test="rep">
                      <xsl:for-each select="rep">
                        <xsl:if test="position() &gt; 1">, </xsl:if>
                        <xsl:value-of select="."/>
                      </xsl:for-each>
                    </xsl:when>
                    <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
                  </xsl:choose>
                </td>
              </xsl:for-each>
            </tr>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
